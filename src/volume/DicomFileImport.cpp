#include "volume/DicomFileImport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/DicomLibraryLog.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "volume/DicomDirectory.h"

namespace {
// Elements after the pixel data (padding, signatures) are never used: parsing stops there.
const DcmTagKey kAfterPixelData(0x7FE0, 0x0011);

bool IsDatasetStartGroup(uint16_t group) { return group == 0x0002 || group == 0x0008; }

// What the first bytes say, before the library parses anything: a DICOM file has "DICM" after
// its 128-byte preamble and a meta element (group 0002) next; a dataset written without that
// header starts with an element of group 0002 or 0008, in either byte order. Anything else
// (text, zeros, pictures) is no DICOM file, however long it is. "" when the start fits.
std::string CheckDicomStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be opened";
  unsigned char start[136] = {};
  in.read(reinterpret_cast<char*>(start), sizeof start);
  const size_t length = static_cast<size_t>(in.gcount());
  const auto group_at = [&](size_t at, bool little) {
    return static_cast<uint16_t>(little ? start[at] | start[at + 1] << 8 : start[at] << 8 | start[at + 1]);
  };
  if (length >= 132 && std::memcmp(start + 128, "DICM", 4) == 0)
    return length >= 134 && group_at(132, true) == 0x0002 ? "" : "not a DICOM file";
  if (length >= 8 && (IsDatasetStartGroup(group_at(0, true)) || IsDatasetStartGroup(group_at(0, false)))) return "";
  return "not a DICOM file";
}

// The library's condition in the user's words, its own text kept in brackets.
std::string ReadFailure(const OFCondition& read) {
  if (read == EC_StreamNotifyClient || read == EC_EndOfStream) return "the file is cut short";
  return std::string("damaged DICOM file (") + read.text() + ")";
}
}  // namespace

std::string ReadDicomFile(const std::shared_ptr<DicomDirectory>& directory, const std::string& path,
                          uint32_t maximum_read_length) {
  std::string reason = CheckDicomStart(path);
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
  if (reason.empty() &&
      !directory->AddFile(std::shared_ptr<DcmDataset>(file.getAndRemoveDataset()), path))
    reason = "the same object (SOP Instance UID) as a file already read";
  if (!reason.empty()) Log("Skipped " + path + ": " + reason);
  return reason;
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
