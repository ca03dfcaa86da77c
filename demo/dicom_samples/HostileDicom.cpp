#include "dicom_samples/HostileDicom.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpls/djencode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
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

// The data set's elements as a deflated file holds them (explicit VR little endian, or the syntax
// given), no meta header.
std::string ExplicitLittleEndian(DcmDataset& dataset, E_TransferSyntax syntax = EXS_LittleEndianExplicit) {
  std::vector<char> buffer(dataset.calcElementLength(syntax, EET_ExplicitLength) + 1024);
  DcmOutputBufferStream out(buffer.data(), buffer.size());
  dataset.transferInit();
  const OFCondition written = dataset.write(out, syntax, EET_ExplicitLength, nullptr);
  dataset.transferEnd();
  void* bytes = nullptr;
  offile_off_t length = 0;
  out.flushBuffer(bytes, length);
  return written.good() ? std::string(static_cast<char*>(bytes), static_cast<size_t>(length)) : "";
}

// The slice's elements of group 0008, and those after them, each encoded: a file puts elements
// of its own between the two.
std::pair<std::string, std::string> EncodedAroundGroup8(const DcmDataset& slice,
                                                        E_TransferSyntax syntax = EXS_LittleEndianExplicit) {
  DcmDataset head(slice), tail(slice);
  for (unsigned long i = head.card(); i-- > 0;)
    if (head.getElement(i)->getGTag() > 0x0008) delete head.remove(i);
  for (unsigned long i = tail.card(); i-- > 0;)
    if (tail.getElement(i)->getGTag() <= 0x0008) delete tail.remove(i);
  return {ExplicitLittleEndian(head, syntax), ExplicitLittleEndian(tail, syntax)};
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

bool WriteHugeJpegLsFile(const std::string& path) { return WriteJpegLsStatingSide(path, 65535); }

bool WriteJpegLsStatingSide(const std::string& path, uint16_t side) {
  static std::once_flag once;
  std::call_once(once, [] { DJLSEncoderRegistration::registerCodecs(); });
  SliceSpec blank = HostileSlice(side == 65535 ? 3 : 200000 + side);
  blank.values.assign(16 * 16, 0);
  DcmFileFormat file(MakeDataset(blank).get());
  DcmDataset& dataset = *file.getDataset();
  if (dataset.chooseRepresentation(EXS_JPEGLSLossless, nullptr).bad()) return false;
  dataset.putAndInsertUint16(DCM_Rows, side);
  dataset.putAndInsertUint16(DCM_Columns, side);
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
  const auto [head, tail] = EncodedAroundGroup8(*MakeDataset(HostileSlice(5)));
  if (value_bytes > UINT32_MAX - 1) return false;
  return WriteDeflatedFile(path, head + LongHeader(0x0009, 0x1010, "OB", static_cast<uint32_t>(value_bytes)),
                           value_bytes, tail);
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

namespace {
// Preamble, "DICM" and a meta header of a CT image naming the transfer syntax, whose group length
// states its true length, or 0 when lying.
std::string MetaHeader(const std::string& syntax, bool lying) {
  const auto element = [](uint16_t number, const char* vr, std::string value) {
    if (value.size() % 2 != 0) value += '\0';
    return LittleEndian(0x0002, 2) + LittleEndian(number, 2) + vr +
           LittleEndian(static_cast<uint32_t>(value.size()), 2) + value;
  };
  const std::string elements = LongHeader(0x0002, 0x0001, "OB", 2) + std::string("\0\1", 2) +
                               element(0x0002, "UI", UID_CTImageStorage) +
                               element(0x0003, "UI", "1.2.826.0.1.3680043.9.7008.9") +
                               element(0x0010, "UI", syntax);
  const uint32_t length = lying ? 0 : static_cast<uint32_t>(elements.size());
  return std::string(128, '\0') + "DICM" + element(0x0000, "UL", LittleEndian(length, 4)) +
         elements;
}

// The same header's elements in implicit little endian, without a group length, before the data
// set. Its first element, (0002,0001), holds 256 bytes: read as explicit VR its length is 0, and
// its value begins with the header of one private value that runs to the end of the file.
std::string ImplicitMetaHeader(const std::string& syntax, size_t data_set_bytes) {
  const auto element = [](uint16_t number, std::string value) {
    if (value.size() % 2 != 0) value += '\0';
    return LittleEndian(0x0002, 2) + LittleEndian(number, 2) + LittleEndian(static_cast<uint32_t>(value.size()), 4) +
           value;
  };
  const std::string rest = element(0x0002, UID_CTImageStorage) + element(0x0003, "1.2.826.0.1.3680043.9.7008.9") +
                           element(0x0010, syntax);
  constexpr size_t kFirstValue = 0x100;
  const size_t file_bytes = 128 + 4 + 8 + kFirstValue + rest.size() + data_set_bytes;
  const size_t private_value_at = 128 + 4 + 8 + 12;
  std::string first = LongHeader(0x0009, 0x0010, "OB", static_cast<uint32_t>(file_bytes - private_value_at));
  first.resize(kFirstValue, '\0');
  return std::string(128, '\0') + "DICM" + element(0x0001, first) + rest;
}

// A tag, and a length of 4 bytes: an item or a delimiter, or an element in implicit VR.
std::string TagAndLength(uint16_t group, uint16_t element, uint32_t length) {
  return LittleEndian(group, 2) + LittleEndian(element, 2) + LittleEndian(length, 4);
}

// Referenced Image Sequences (0008,1140) of undefined length nested `levels` deep, each in an
// item of undefined length, each closed by its delimiters.
std::string NestedSequences(int levels, bool explicit_vr) {
  const std::string open = (explicit_vr ? LongHeader(0x0008, 0x1140, "SQ", 0xFFFFFFFF)
                                        : TagAndLength(0x0008, 0x1140, 0xFFFFFFFF)) +
                           TagAndLength(0xFFFE, 0xE000, 0xFFFFFFFF);
  const std::string close = TagAndLength(0xFFFE, 0xE00D, 0) + TagAndLength(0xFFFE, 0xE0DD, 0);
  std::string bytes;
  for (int level = 0; level < levels; ++level) bytes += open;
  for (int level = 0; level < levels; ++level) bytes += close;
  return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}
}  // namespace

bool WriteNestingBehindLyingMetaHeader(const std::string& path, int levels) {
  // Read as deflated data, the bytes after the meta header's elements are one stored block of
  // 0xB300 bytes that ends the stream, and begin with a tag past the pixel data's: a sound data
  // set for a check that inflates them. Read as plain elements, they are a private LO value of
  // 0x2080 zero bytes, and then the nesting.
  std::string bytes = MetaHeader(UID_DeflatedExplicitVRLittleEndianTransferSyntax, true) +
                      LittleEndian(0x0009, 2) + LittleEndian(0xFFB3, 2) + "LO" +
                      LittleEndian(0x2080, 2) + std::string(0x2080, '\0');
  bytes += NestedSequences(levels, true);
  return WriteBytes(path, bytes);
}

bool WriteDescendingElements(const std::string& path, int count) {
  const auto [head, tail] = EncodedAroundGroup8(*MakeDataset(HostileSlice(8)));
  std::string elements = head;
  for (int i = count; i > 0; --i)
    elements += LittleEndian(0x0009, 2) + LittleEndian(static_cast<uint32_t>(i), 2) + "LO" +
                LittleEndian(0, 2);
  return WriteBytes(path, MetaHeader(UID_LittleEndianExplicitTransferSyntax, false) + elements + tail);
}

bool WriteDoseWithLongFrameOffsets(const std::string& path, uint32_t bytes) {
  SliceSpec dose = HostileDose(9);
  dose.frames = 2;
  dose.values.assign(16 * 16 * 2, 100);
  std::string offsets = "0";
  for (int i = 1; offsets.size() + 12 < bytes; ++i) offsets += "\\" + std::to_string(i * 2.5);
  dose.gridFrameOffsets = offsets;
  // A text over 64 KB needs a 4-byte length.
  return WriteDicomFile(path, dose, EXS_LittleEndianImplicit);
}

bool WriteDeflatedWithRowsTwice(const std::string& path, uint16_t side) {
  SliceSpec spec = HostileSlice(10, side);
  spec.rows = 1;
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
  delete dataset->remove(DCM_PixelData);
  std::string elements = ExplicitLittleEndian(*dataset);
  const std::string rows =
      LittleEndian(0x0028, 2) + LittleEndian(0x0010, 2) + "US" + LittleEndian(2, 2);
  const size_t at = elements.find(rows + LittleEndian(1, 2));
  if (elements.empty() || at == std::string::npos) return false;
  elements.insert(at + rows.size() + 2, rows + LittleEndian(side, 2));
  const uint32_t pixel_bytes = static_cast<uint32_t>(side) * side * 2;
  return WriteDeflatedFile(path, elements + LongHeader(0x7FE0, 0x0010, "OW", pixel_bytes),
                           pixel_bytes);
}

bool WriteJpeg2000OfEmptyFragments(const std::string& path, uint16_t side, uint32_t frames) {
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(HostileSlice(11, side));
  dataset->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
  return WriteEncapsulatedFile(path, *dataset, EXS_JPEG2000LosslessOnly,
                               std::vector<std::vector<uint8_t>>(frames));
}

bool WriteBlankJpeg2000(const std::string& path, uint16_t side) {
  // A blank 16 x 16 codestream whose image and tile size (in its SIZ marker segment) are made
  // side x side: the rest of a blank image's codestream is as short.
  SliceSpec blank = HostileSlice(12);
  blank.values.assign(16 * 16, 0);
  std::vector<uint8_t> frame = EncodeJpeg2000Frame(blank);
  const uint8_t siz[] = {0xFF, 0x51};
  const auto at = std::search(frame.begin(), frame.end(), std::begin(siz), std::end(siz));
  if (frame.empty() || frame.end() - at < 30) return false;
  for (const size_t field : {6, 10, 22, 26})  // Xsiz, Ysiz, XTsiz, YTsiz (big-endian)
    for (int i = 0; i < 4; ++i)
      at[static_cast<std::ptrdiff_t>(field + static_cast<size_t>(i))] =
          static_cast<uint8_t>(uint32_t{side} >> (8 * (3 - i)));
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(HostileSlice(100000 + side));
  dataset->putAndInsertUint16(DCM_Rows, side);
  dataset->putAndInsertUint16(DCM_Columns, side);
  return WriteEncapsulatedFile(path, *dataset, EXS_JPEG2000LosslessOnly, {frame});
}

bool WriteDeflatedLargeSlice(const std::string& path, uint16_t side) {
  SliceSpec spec = HostileSlice(13);
  spec.bitsAllocated = spec.bitsStored = 8;
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
  delete dataset->remove(DCM_PixelData);
  dataset->putAndInsertUint16(DCM_Rows, side);
  dataset->putAndInsertUint16(DCM_Columns, side);
  const std::string elements = ExplicitLittleEndian(*dataset);
  const uint32_t pixel_bytes = static_cast<uint32_t>(side) * side;
  return !elements.empty() &&
         WriteDeflatedFile(path, elements + LongHeader(0x7FE0, 0x0010, "OB", pixel_bytes),
                           pixel_bytes);
}

bool WriteHiddenNesting(const std::string& path, HiddenNesting shape, int levels) {
  const bool implicit_vr = shape == HiddenNesting::kBehindDelimitedImplicitSequence;
  const E_TransferSyntax syntax = implicit_vr ? EXS_LittleEndianImplicit : EXS_LittleEndianExplicit;
  const std::shared_ptr<DcmDataset> slice = MakeDataset(HostileSlice(14 + static_cast<int>(shape)));
  const auto [head, tail] = EncodedAroundGroup8(*slice, syntax);
  const std::string nesting = NestedSequences(levels, !implicit_vr);
  // A Sequence Delimitation Item, and the nesting after it, within the stated length of a sequence.
  const std::string delimited = TagAndLength(0xFFFE, 0xE0DD, 0) + nesting;
  const auto length = [](const std::string& value) { return static_cast<uint32_t>(value.size()); };
  switch (shape) {
    case HiddenNesting::kBehindImplicitMetaHeader:
      return WriteBytes(path, ImplicitMetaHeader(UID_LittleEndianExplicitTransferSyntax,
                                                 head.size() + nesting.size() + tail.size()) +
                                  head + nesting + tail);
    case HiddenNesting::kBehindDelimitedImplicitSequence:
      return WriteBytes(path, MetaHeader(UID_LittleEndianImplicitTransferSyntax, false) + head +
                                  TagAndLength(0x0008, 0x1115, length(delimited)) + delimited + tail);
    case HiddenNesting::kBehindDelimitedUnSequence:
    case HiddenNesting::kBehindDelimitedUnSequenceDeflated: {
      const std::string elements = head + LongHeader(0x0008, 0x1115, "UN", length(delimited)) + delimited + tail;
      return shape == HiddenNesting::kBehindDelimitedUnSequence
                 ? WriteBytes(path, MetaHeader(UID_LittleEndianExplicitTransferSyntax, false) + elements)
                 : WriteDeflatedFile(path, elements, 0);
    }
    case HiddenNesting::kInPixelDataSequence: {
      const std::string value = TagAndLength(0xFFFE, 0xE000, 0xFFFFFFFF) + nesting + TagAndLength(0xFFFE, 0xE00D, 0);
      delete slice->remove(DCM_PixelData);
      const auto [without_pixels_head, without_pixels_tail] = EncodedAroundGroup8(*slice);
      return WriteBytes(path, MetaHeader(UID_LittleEndianExplicitTransferSyntax, false) + without_pixels_head +
                                  without_pixels_tail + LongHeader(0x7FE0, 0x0010, "SQ", length(value)) + value);
    }
    case HiddenNesting::kAfterPixelData:
      return WriteBytes(path, MetaHeader(UID_LittleEndianExplicitTransferSyntax, false) + head + tail + nesting);
  }
  return false;
}
