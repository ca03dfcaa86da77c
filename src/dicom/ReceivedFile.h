// dicom/ReceivedFile.h
// How the DICOM receiver names and writes a received object. The name is the upper-case SHA-256
// hex of the Study, Series and SOP Instance UIDs joined without separators (a missing UID counts
// as ""), so the same object sent twice lands in the same file. The file is received under a
// temporary name in the same folder and placed by ReceivedFilePlacer. Any thread.
#pragma once

#include <string>

class DcmDataset;

// The 64 hexadecimal digits of the name, without folder or extension.
std::string ReceivedFileName(DcmDataset& dataset);
