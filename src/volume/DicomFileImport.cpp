#include "volume/DicomFileImport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/DicomFileStart.h"
#include "core/DicomFileStructure.h"
#include "core/DicomLibraryLog.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "volume/DicomDirectory.h"

namespace {
// Elements after the pixel data (padding, signatures) are never used: parsing stops there.
const DcmTagKey kAfterPixelData(0x7FE0, 0x0011);

// The library's condition in the user's words, its own text kept in brackets.
std::string ReadFailure(const OFCondition& read) {
  if (read == EC_StreamNotifyClient || read == EC_EndOfStream) return "the file is cut short";
  return std::string("damaged DICOM file (") + read.text() + ")";
}
}  // namespace

std::string ReadDicomFile(const std::shared_ptr<DicomDirectory>& directory, const std::string& path,
                          uint32_t maximum_read_length) {
  std::string reason = DicomFileStartProblem(path);
  if (reason.empty()) reason = DicomFileStructureProblem(path);
  DcmFileFormat file;
  if (reason.empty()) {
    DicomMessageScope messages(path);
    const OFCondition read =
        file.loadFileUntilTag(path.c_str(), EXS_Unknown, EGL_noChange, maximum_read_length, ERM_autoDetect,
                              kAfterPixelData);
    OFString uid;
    if (read.bad())
      reason = ReadFailure(read);
    else if (file.getDataset() == nullptr)
      reason = "no dataset";
    else if (file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).bad() || uid.empty())
      reason = "no SOP Instance UID";
  }
  std::string filed_as;
  if (reason.empty() &&
      !directory->AddFile(std::shared_ptr<DcmDataset>(file.getAndRemoveDataset()), path, &filed_as))
    reason = "the same SOP Instance UID as " + filed_as + ", which is kept";
  if (!reason.empty()) Log("Skipped " + path + ": " + reason);
  return reason;
}

namespace {
void ListFiles(const std::string& folder, std::vector<std::string>& paths) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || it->is_symlink(error)) continue;
    const std::string path = JoinPath(folder, name);
    if (it->is_directory(error))
      ListFiles(path, paths);
    else if (it->is_regular_file(error))
      paths.push_back(path);
  }
}
}  // namespace

DicomImportCounts ImportDicomFolder(const std::shared_ptr<DicomDirectory>& directory, const std::string& folder,
                                    const std::function<void(const std::string&, const std::string&)>& skipped) {
  // Read in the order of their paths, not the file system's listing: of two files holding one
  // object the same one is kept everywhere, and the messages come in the same order.
  std::vector<std::string> paths;
  ListFiles(folder, paths);
  std::sort(paths.begin(), paths.end());
  DicomImportCounts counts;
  for (const std::string& path : paths) {
    const std::string reason = ReadDicomFile(directory, path);
    if (reason.empty()) {
      ++counts.filed;
    } else {
      ++counts.skipped;
      if (skipped) skipped(path, reason);
    }
  }
  return counts;
}
