/*
 * Derives a received object's file name by hashing three UIDs read from its data set as text.
 */
#include "dicom/ReceivedFile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "core/SHA2.h"

namespace {
std::string TagText(DcmDataset& dataset, const DcmTagKey& tag) {
  OFString value;
  // A failed lookup adds nothing to the hashed text instead of stopping the naming.
  if (dataset.findAndGetOFString(tag, value).bad()) return "";
  return value.c_str();
}
}  // namespace

std::string ReceivedFileName(DcmDataset& dataset) {
  return Sha256Hex(TagText(dataset, DCM_StudyInstanceUID) +
                   TagText(dataset, DCM_SeriesInstanceUID) + TagText(dataset, DCM_SOPInstanceUID));
}
