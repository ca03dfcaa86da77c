#include "volume/DicomFileImport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "core/Paths.h"
#include "volume/DicomDirectory.h"

std::string ReadDicomFile(const std::shared_ptr<DicomDirectory>& directory, const std::string& path,
                          uint32_t maximum_read_length) {
  DcmFileFormat file;
  const OFCondition read = file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, maximum_read_length, ERM_autoDetect);
  std::string reason;
  OFString uid;
  if (read.bad())
    reason = std::string("not readable as DICOM (") + read.text() + ")";
  else if (file.getDataset() == nullptr)
    reason = "no dataset";
  else if (file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).bad() || uid.empty())
    reason = "no SOP Instance UID";
  if (!reason.empty()) {
    Log("Skipped " + path + ": " + reason);
    return reason;
  }
  directory->AddFile(std::shared_ptr<DcmDataset>(file.getAndRemoveDataset()));
  return "";
}

namespace {
void ImportFolder(const std::shared_ptr<DicomDirectory>& directory, const std::string& folder,
                  const std::function<void(const std::string&, const std::string&)>& skipped,
                  DicomImportCounts& counts) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || it->is_symlink(error)) continue;
    const std::string path = JoinPath(folder, name);
    if (it->is_directory(error)) {
      ImportFolder(directory, path, skipped, counts);
    } else if (it->is_regular_file(error)) {
      const std::string reason = ReadDicomFile(directory, path);
      if (reason.empty()) {
        ++counts.filed;
      } else {
        ++counts.skipped;
        if (skipped) skipped(path, reason);
      }
    }
  }
}
}  // namespace

DicomImportCounts ImportDicomFolder(const std::shared_ptr<DicomDirectory>& directory, const std::string& folder,
                                    const std::function<void(const std::string&, const std::string&)>& skipped) {
  DicomImportCounts counts;
  ImportFolder(directory, folder, skipped, counts);
  return counts;
}
