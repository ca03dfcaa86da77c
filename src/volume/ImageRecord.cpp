#include "volume/ImageRecord.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <cstdio>

std::string DatasetString(DcmDataset& dataset, const DcmTagKey& tag) {
  OFString text;
  if (dataset.findAndGetOFStringArray(tag, text, OFFalse).bad()) return "";
  return text.c_str();
}

std::string ImageRecord::GetString(const DcmTagKey& tag) {
  ScopedLock hold(Lock());
  return Held() != nullptr ? DatasetString(*Held(), tag) : "";
}

uint16_t ImageRecord::GetUint16(const DcmTagKey& tag) {
  ScopedLock hold(Lock());
  Uint16 value = 0;
  if (Held() == nullptr || Held()->findAndGetUint16(tag, value).bad()) return 0;
  return value;
}

long ImageRecord::GetLongInt(const DcmTagKey& tag) {
  ScopedLock hold(Lock());
  long value = 0;
  if (Held() == nullptr || Held()->findAndGetLongInt(tag, value).bad()) return 0;
  return value;
}

float ImageRecord::GetFloat(const DcmTagKey& tag, unsigned long index) {
  ScopedLock hold(Lock());
  OFString text;
  if (Held() == nullptr || Held()->findAndGetOFString(tag, text, index).bad()) return 0;
  double wide = 0;
  if (std::sscanf(text.c_str(), "%lf", &wide) != 1) return 0;
  float value = 0;
  std::sscanf(text.c_str(), "%f", &value);
  return value;
}

E_TransferSyntax ImageRecord::GetTransferSyntax() {
  ScopedLock hold(Lock());
  return Held() != nullptr ? Held()->getOriginalXfer() : EXS_Unknown;
}

uint32_t ImageRecord::GetPixelDataLength() {
  ScopedLock hold(Lock());
  DcmElement* pixels = nullptr;
  if (Held() == nullptr || Held()->findAndGetElement(DCM_PixelData, pixels).bad() || pixels == nullptr) return 0;
  return pixels->getLength();
}

std::shared_ptr<DicomImage> ImageRecord::CreateDicomImage() {
  ScopedLock hold(Lock());
  if (Held() == nullptr) return nullptr;
  // 0UL: the flags argument, spelled so that the frame-count overload is not a candidate.
  return std::make_shared<DicomImage>(Held(), EXS_Unknown, 0UL, 0UL, 0UL);
}

void ImageRecord::RemoveDecodedRepresentations() {
  ScopedLock hold(Lock());
  if (Held() == nullptr) return;
  Held()->removeAllButOriginalRepresentations();
  // Pixel data that was read from its file on demand goes too (a series would otherwise keep all
  // its files in memory); it is read again should another decoder need it.
  DcmElement* pixels = nullptr;
  if (Held()->findAndGetElement(DCM_PixelData, pixels).good() && pixels != nullptr) pixels->compact();
}
