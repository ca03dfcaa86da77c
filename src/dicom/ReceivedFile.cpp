#include "dicom/ReceivedFile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "core/SHA2.h"
#include "platform/FileSystem.h"

namespace {
std::string TagText(DcmDataset& dataset, const DcmTagKey& tag) {
  OFString value;
  if (dataset.findAndGetOFString(tag, value).bad()) return "";
  return value.c_str();
}
}  // namespace

std::string ReceivedFileName(DcmDataset& dataset) {
  return Sha256Hex(TagText(dataset, DCM_StudyInstanceUID) +
                   TagText(dataset, DCM_SeriesInstanceUID) + TagText(dataset, DCM_SOPInstanceUID));
}

bool PlaceReceivedFile(const std::string& temporary_path, const std::string& path) {
  if (platform::SyncFile(temporary_path) && platform::RenameFile(temporary_path, path)) return true;
  platform::RemoveFile(temporary_path);
  return false;
}
