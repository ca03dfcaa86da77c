#include "dicom/ReceivedFile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>

#include "core/SHA2.h"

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

bool SaveReceivedFile(DcmFileFormat& file, const std::string& path,
                      const std::string& temporary_path) {
  const E_TransferSyntax arrived_in = file.getDataset()->getOriginalXfer();
  const OFCondition saved = file.saveFile(temporary_path.c_str(), arrived_in, EET_ExplicitLength,
                                          EGL_recalcGL, EPD_noChange, 0, 0, EWM_fileformat);
  if (saved.good() && std::rename(temporary_path.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary_path.c_str());
  return false;
}
