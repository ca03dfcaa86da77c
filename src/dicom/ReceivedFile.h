// dicom/ReceivedFile.h
// How the DICOM receiver names and writes a received object. The name is the upper-case SHA-256
// hex of the Study, Series and SOP Instance UIDs joined without separators (a missing UID counts
// as ""), so the same object sent twice lands in the same file. The file is written under a
// temporary name in the same folder and renamed into place, so a reader never sees half a file.
// Any thread; two threads may write the same name at once (the last rename wins).
#pragma once

#include <string>

class DcmDataset;
class DcmFileFormat;

// The 64 hexadecimal digits of the name, without folder or extension.
std::string ReceivedFileName(DcmDataset& dataset);
// Saves the file (meta header and dataset, in the transfer syntax the dataset arrived in) to the
// path through temporary_path. False, with neither file left, when writing or renaming fails.
bool SaveReceivedFile(DcmFileFormat& file, const std::string& path,
                      const std::string& temporary_path);
