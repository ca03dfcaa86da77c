// volume/DicomFileImport.h
// Reading DICOM files from disk into a DicomDirectory: one file, or every file below a folder.
// A file whose first bytes are no DICOM start is refused before the library parses it, so a
// large file of anything else costs one small read; a file whose element headers claim more than
// it holds, or nest deeper or number more than any real object's, is refused before it is parsed,
// so every file costs bounded work (a deflated data set once inflated, as a plain one); parsing
// stops at the pixel data. Pixel data in a transfer syntax the library does not know is refused
// naming the syntax. A file that cannot be read, has no SOP Instance UID or repeats an
// object already filed (naming the file kept) is skipped with one log line naming it and the
// reason (the library's own messages about it in one more line); the import goes on. The file
// that holds an object filed from it, read again (the receiver's file of an object sent again),
// stays filed, with a line saying so. Any thread that may file into the directory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DicomDirectory;

// Values longer than the limit stay in the file and are read when first used, so a filed file
// must stay in place until its images are assembled.
constexpr uint32_t kSeriesReadLength = 32;

// How the reason of a file that repeats an object already filed begins; the file kept follows.
constexpr const char* kRepeatedObjectReason = "the same SOP Instance UID as ";

// Reads the file and files its dataset; "" when filed, else why it was skipped in the user's
// words ("not a DICOM file", "no SOP Instance UID", ...).
std::string ReadDicomFile(const std::shared_ptr<DicomDirectory>& directory, const std::string& path,
                          uint32_t maximum_read_length = kSeriesReadLength);

struct DicomImportCounts {
  int32_t filed = 0;
  int32_t skipped = 0;
  int32_t hidden = 0;    // hidden entries passed over (each may be a folder of many files)
  bool stopped = false;  // the watch asked the import to stop before it was done
};

// How far an import has come: the walk finds the files first, then they are read one by one.
struct DicomImportProgress {
  bool walking = true;
  int32_t found = 0;  // files found so far
  int32_t read = 0;   // files read so far, once the walk is done
};

// Called after every entry the walk meets, once the walk is done and after every file read, on
// the importing thread; false stops the import at once (the program is ending), with what was
// filed so far kept.
using DicomImportWatch = std::function<bool(const DicomImportProgress&)>;

// Files every file below the folder and its subfolders, in the order of their paths, so that of
// two files holding one object the one whose path sorts first is kept. Hidden names are passed
// over and counted; symbolic links are not followed, so a walk stays inside the folder and ends,
// and each is skipped with that reason, as is anything else that is not a regular file (a pipe, a
// device) and a folder that cannot be read (nested past the longest path the system opens), with
// the system's reason. skipped, when given, hears of each skipped path with the reason.
DicomImportCounts ImportDicomFolder(const std::shared_ptr<DicomDirectory>& directory, const std::string& folder,
                                    const std::function<void(const std::string& path, const std::string& reason)>&
                                        skipped = nullptr,
                                    const DicomImportWatch& watch = nullptr);
