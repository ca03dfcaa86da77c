// dicom/ReceivedFile.h
// How the DICOM receiver names and writes a received object. The name is the upper-case SHA-256
// hex of the Study, Series and SOP Instance UIDs joined without separators (a missing UID counts
// as ""), so the same object sent twice lands in the same file. The file is received under a
// temporary name in the same folder and renamed into place, so a reader never sees half a file.
// It is not synced to the disk first: the storage folder is emptied at every start, so a file that
// a crash could leave short is never read, and a sync per object cost more than the receive.
// Any thread; two threads may write the same name at once (the last rename wins).
#pragma once

#include <string>

class DcmDataset;

// The 64 hexadecimal digits of the name, without folder or extension.
std::string ReceivedFileName(DcmDataset& dataset);
// Gives the complete temporary file (in the same folder) its name, replacing a file of that name
// in one step. False, with neither file left, when that fails.
bool PlaceReceivedFile(const std::string& temporary_path, const std::string& path);
