#include "volume/DicomFileImport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "core/DicomFileStart.h"
#include "core/DicomFileStructure.h"
#include "core/DicomLibraryLog.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/PrintableText.h"
#include "core/VolumeLimits.h"
#include "volume/DicomDirectory.h"

namespace {
// Why the pixel data cannot be read when the file names a transfer syntax the library does not
// know (a newer compression, as a rule): the library would guess an encoding and find no pixel
// data. "" when the syntax is known or there is no pixel data.
std::string UnknownSyntaxProblem(DcmFileFormat& file) {
  OFString uid;
  if (file.getMetaInfo() == nullptr || file.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad() ||
      uid.empty() || DcmXfer(uid.c_str()).getXfer() != EXS_Unknown || !file.getDataset()->tagExists(DCM_PixelData))
    return "";
  return "its transfer syntax " + PrintableText(uid.c_str()) + " is not one the import reads";
}

// A fragment of odd length in RLE pixel data: the library makes it even with a zero byte of its
// own, which the runs would then read as the file's.
std::string OddRleFragmentProblem(DcmFileFormat& file, const DicomFileMeasure& measure) {
  return measure.odd_fragment && file.getDataset()->getOriginalXfer() == EXS_RLELossless ? "RLE not decodable" : "";
}

// The file's structure walked; memory that runs out on the way (inflating a deflated data set) is
// said as such, like memory that runs out while the file is read.
DicomFileStructure MeasuredStructure(const std::string& path) {
  try {
    return MeasureDicomFileStructure(path);
  } catch (const std::bad_alloc&) {
    DicomFileStructure structure;
    structure.problem = kVolumeDoesNotFit;
    return structure;
  }
}

// The library's condition in the user's words, its own text kept in brackets.
std::string ReadFailure(const OFCondition& read) {
  if (read == EC_StreamNotifyClient || read == EC_EndOfStream) return "the file is cut short";
  if (read == EC_MemoryExhausted) return kVolumeDoesNotFit;
  return std::string("damaged DICOM file (") + read.text() + ")";
}
}  // namespace

std::string ReadDicomFile(const std::shared_ptr<DicomDirectory>& directory, const std::string& path,
                          uint32_t maximum_read_length) {
  std::string reason = DicomFileStartProblem(path);
  const DicomFileStructure structure = reason.empty() ? MeasuredStructure(path) : DicomFileStructure();
  if (reason.empty()) reason = structure.problem;
  DcmFileFormat file;
  if (reason.empty()) {
    DicomMessageScope messages(path);
    // Elements after the pixel data (padding, signatures) are never used: parsing stops there.
    const OFCondition read = ReadCheckedDicomFile(file, path, maximum_read_length);
    OFString uid;
    if (read.bad())
      reason = messages.MemoryRanOut() ? kVolumeDoesNotFit : ReadFailure(read);
    else if (file.getDataset() == nullptr)
      reason = "no dataset";
    else if (file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).bad() || uid.empty())
      reason = "no SOP Instance UID";
    else
      reason = UnknownSyntaxProblem(file);
    if (reason.empty()) reason = OddRleFragmentProblem(file, structure.measure);
  }
  std::string filed_as;
  if (reason.empty() &&
      !directory->AddFile(std::shared_ptr<DcmDataset>(file.getAndRemoveDataset()), path, &filed_as)) {
    // The very file filed before, read again (as the receiver's file of an object sent again):
    // no repeat of another file's object, and still filed.
    if (filed_as == path) {
      Log("Read " + PrintableText(path) + " again: its object is filed from this file already");
      return "";
    }
    reason = kRepeatedObjectReason + filed_as + ", which is kept";
  }
  if (!reason.empty()) Log("Skipped " + PrintableText(path) + ": " + reason);
  return reason;
}

namespace {
// The system's reason as a phrase, as the program words it elsewhere: "permission denied".
std::string ReasonOf(const std::error_code& error) {
  std::string reason = error.message();
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

class FolderWalk {
 public:
  FolderWalk(const DicomImportWatch& watch, DicomImportProgress& progress) : watch_(watch), progress_(progress) {}

  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> passed_over;  // path, why
  int32_t hidden = 0;
  bool stopped = false;

  // Every regular file below the folder; links, pipes, devices and entries that cannot be reached
  // (a folder nested past the longest path the system opens, one that may not be read) are passed
  // over with the reason.
  void List(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end && !stopped; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') {
        ++hidden;
      } else {
        Take(*it, JoinPath(folder, name));
      }
      if (!stopped) stopped = watch_ && !watch_(progress_);
    }
    if (error) passed_over.emplace_back(folder, "cannot be read (" + ReasonOf(error) + ")");
  }

 private:
  void Take(const std::filesystem::directory_entry& entry, const std::string& path) {
    std::error_code kind;
    if (entry.is_symlink(kind)) {
      passed_over.emplace_back(path, "a symbolic link, which the import does not follow");
    } else if (entry.is_directory(kind)) {
      List(path);
    } else if (entry.is_regular_file(kind)) {
      files.push_back(path);
      ++progress_.found;
    } else if (!kind) {
      passed_over.emplace_back(path, "not a regular file");
    }
    if (kind) passed_over.emplace_back(path, "cannot be reached (" + ReasonOf(kind) + ")");
  }

  const DicomImportWatch& watch_;
  DicomImportProgress& progress_;
};
}  // namespace

DicomImportCounts ImportDicomFolder(const std::shared_ptr<DicomDirectory>& directory, const std::string& folder,
                                    const std::function<void(const std::string&, const std::string&)>& skipped,
                                    const DicomImportWatch& watch) {
  // Read in the order of their paths, not the file system's listing: of two files holding one
  // object the same one is kept everywhere, and the messages come in the same order.
  DicomImportProgress progress;
  FolderWalk walk(watch, progress);
  walk.List(folder);
  std::vector<std::string>& paths = walk.files;
  std::sort(paths.begin(), paths.end());
  std::sort(walk.passed_over.begin(), walk.passed_over.end());
  DicomImportCounts counts;
  counts.hidden = walk.hidden;
  counts.stopped = walk.stopped;
  for (const auto& [path, reason] : walk.passed_over) {
    Log("Skipped " + PrintableText(path) + ": " + reason);
    ++counts.skipped;
    if (skipped) skipped(path, reason);
  }
  progress.walking = false;
  if (!counts.stopped) counts.stopped = watch && !watch(progress);
  for (size_t i = 0; i < paths.size() && !counts.stopped; ++i) {
    const std::string reason = ReadDicomFile(directory, paths[i]);
    if (reason.empty()) {
      ++counts.filed;
    } else {
      ++counts.skipped;
      if (skipped) skipped(paths[i], reason);
    }
    ++progress.read;
    counts.stopped = watch && !watch(progress);
  }
  return counts;
}
