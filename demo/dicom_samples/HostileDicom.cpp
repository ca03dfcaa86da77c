#include "dicom_samples/HostileDicom.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmjpls/djencode.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "dicom_samples/SyntheticDicom.h"

const char* const kHostileSeriesUid = "1.2.826.0.1.3680043.9.7008.1";

namespace {
// Image `number` of the series.
SliceSpec HostileSlice(int number, uint16_t side = 16) {
  SliceSpec spec;
  spec.seriesUid = kHostileSeriesUid;
  spec.sopUid = std::string(kHostileSeriesUid) + "." + std::to_string(number);
  spec.instanceNumber = "1";
  spec.position = "-80\\-80\\0";
  spec.columns = spec.rows = side;
  return spec;
}

SliceSpec HostileDose(int number) {
  SliceSpec dose = HostileSlice(number);
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.gridFrameOffsets = "0\\2.5";
  dose.doseGridScaling = "0.01";
  return dose;
}

// One RLE frame of 16-bit samples: two segments (high bytes, then low bytes) of `runs` runs of
// 128 zero bytes each, two bytes a run.
std::vector<uint8_t> RleFrame(size_t runs) {
  std::vector<uint8_t> frame(64, 0);
  const auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) frame[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(0, 2);
  put32(4, 64);
  put32(8, static_cast<uint32_t>(64 + 2 * runs));
  for (int segment = 0; segment < 2; ++segment)
    for (size_t run = 0; run < runs; ++run) {
      frame.push_back(0x81);  // the next byte 128 times
      frame.push_back(0);
    }
  return frame;
}

// The data set's elements as a deflated file holds them (explicit VR little endian), no meta header.
std::string ExplicitLittleEndian(DcmDataset& dataset) {
  std::vector<char> buffer(dataset.calcElementLength(EXS_LittleEndianExplicit, EET_ExplicitLength) + 1024);
  DcmOutputBufferStream out(buffer.data(), buffer.size());
  dataset.transferInit();
  const OFCondition written = dataset.write(out, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr);
  dataset.transferEnd();
  void* bytes = nullptr;
  offile_off_t length = 0;
  out.flushBuffer(bytes, length);
  return written.good() ? std::string(static_cast<char*>(bytes), static_cast<size_t>(length)) : "";
}

std::string LittleEndian(uint32_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// The header of an explicit little-endian element with a 4-byte length.
std::string LongHeader(uint16_t group, uint16_t element, const char* vr, uint32_t length) {
  return LittleEndian(group, 2) + LittleEndian(element, 2) + vr + std::string(2, '\0') + LittleEndian(length, 4);
}
}  // namespace

bool WriteRleDoseOfManyFrames(const std::string& path) {
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(HostileDose(1));
  dataset->putAndInsertString(DCM_NumberOfFrames, "2147483647");
  return WriteEncapsulatedFile(path, *dataset, EXS_RLELossless, {RleFrame(2)});
}

bool WriteRleDoseOfSide(const std::string& path, uint16_t side) {
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(HostileDose(side));  // one object per size
  dataset->putAndInsertUint16(DCM_Rows, side);
  dataset->putAndInsertUint16(DCM_Columns, side);
  return WriteEncapsulatedFile(path, *dataset, EXS_RLELossless, {RleFrame(2)});
}

bool WriteHugeJpegLsFile(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [] { DJLSEncoderRegistration::registerCodecs(); });
  DcmFileFormat file(MakeDataset(HostileSlice(3)).get());
  DcmDataset& dataset = *file.getDataset();
  if (dataset.chooseRepresentation(EXS_JPEGLSLossless, nullptr).bad()) return false;
  dataset.putAndInsertUint16(DCM_Rows, 65535);
  dataset.putAndInsertUint16(DCM_Columns, 65535);
  return file.saveFile(path.c_str(), EXS_JPEGLSLossless).good();
}

bool WriteJpeg2000OfManyFrames(const std::string& path, uint32_t frames) {
  const SliceSpec spec = HostileSlice(4);
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
  dataset->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
  const std::vector<uint8_t> frame = EncodeJpeg2000Frame(spec);
  return !frame.empty() && WriteEncapsulatedFile(path, *dataset, EXS_JPEG2000LosslessOnly, {frame});
}

bool WriteDeflatedWithLongValue(const std::string& path, uint64_t value_bytes) {
  // The long value (0009,1010) lies between the slice's elements of group 0008 and the rest.
  const std::shared_ptr<DcmDataset> slice = MakeDataset(HostileSlice(5));
  DcmDataset head(*slice), tail(*slice);
  for (unsigned long i = head.card(); i-- > 0;)
    if (head.getElement(i)->getGTag() > 0x0008) delete head.remove(i);
  for (unsigned long i = tail.card(); i-- > 0;)
    if (tail.getElement(i)->getGTag() <= 0x0008) delete tail.remove(i);
  if (value_bytes > UINT32_MAX - 1) return false;
  return WriteDeflatedFile(path,
                           ExplicitLittleEndian(head) +
                               LongHeader(0x0009, 0x1010, "OB", static_cast<uint32_t>(value_bytes)),
                           value_bytes, ExplicitLittleEndian(tail));
}

bool WriteDeflatedWithLongPixelData(const std::string& path, uint32_t pixel_bytes) {
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(HostileSlice(6));
  delete dataset->remove(DCM_PixelData);
  const std::string elements = ExplicitLittleEndian(*dataset);
  return !elements.empty() &&
         WriteDeflatedFile(path, elements + LongHeader(0x7FE0, 0x0010, "OW", pixel_bytes), pixel_bytes);
}

bool WriteDeflatedCutAndPadded(const std::string& path, uint16_t side, int kept_percent) {
  SliceSpec spec = HostileSlice(7, side);
  spec.values = CtLikeSlice(side, 1, 3);
  uint32_t noise = 12345;
  for (int32_t& value : spec.values) {
    noise = noise * 1103515245u + 12345u;
    value += static_cast<int32_t>(noise >> 16 & 0x3F) - 32;  // a CT's noise of a few tens of HU
  }
  if (!WriteDicomFile(path, spec, EXS_DeflatedLittleEndianExplicit)) return false;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error) std::filesystem::resize_file(path, size * static_cast<uintmax_t>(kept_percent) / 100, error);
  if (!error) std::filesystem::resize_file(path, size, error);  // the zero bytes
  return !error;
}
