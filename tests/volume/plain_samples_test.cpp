// Plain 16-bit greyscale pixel data read straight from the dataset into floats: each sample as
// the library's decoder gives it (the bits above and below the stored ones dropped, the sign
// extended), and every other kind of pixel data left to the decoder untouched.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dicom_samples/SyntheticDicom.h"
#include "support/TempFolder.h"
#include "volume/ImageRecord.h"
#include "volume/SamplesToFloat.h"

namespace plain_samples_test {

namespace {
constexpr int kSide = 16;
constexpr size_t kPlane = kSide * kSide;

// Words that hold every bit both set and clear, in both halves, besides the sign's edges.
std::vector<Uint16> Words(size_t count) {
  std::vector<Uint16> words(count);
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<Uint16>(i * 257 + i / 256 * 4099);
  const Uint16 edges[] = {0x0000, 0xFFFF, 0x8000, 0x7FFF, 0x0800, 0x07FF, 0xF7FF, 0x1000};
  std::copy(std::begin(edges), std::end(edges), words.begin());
  return words;
}

// The record of the slice as the import reads it from a file written in the syntax.
std::shared_ptr<ImageRecord> ReadBack(const std::string& path, const std::shared_ptr<DcmDataset>& dataset,
                                      E_TransferSyntax syntax) {
  DcmFileFormat file;
  if (!WriteDicomFile(path, *dataset, syntax) || file.loadFile(path.c_str()).bad()) return nullptr;
  return std::make_shared<ImageRecord>(std::shared_ptr<DcmDataset>(file.getAndRemoveDataset()), path);
}

// The samples as the decoder gives them, mapped as the import maps them.
std::vector<float> Decoded(ImageRecord& record, size_t count, double slope, double intercept) {
  const std::shared_ptr<DicomImage> image = record.CreateDicomImage();
  std::vector<float> values(count, -1.0f);
  size_t written = 0;
  if (image == nullptr || image->getStatus() != EIS_Normal || image->getInterData() == nullptr ||
      !InterDataToFloat(*image->getInterData(), 0, count, values.data(), written, slope, intercept))
    values.clear();
  return values;
}
}  // namespace

TEST(PlainSamples, EachSampleIsTheDecodersAndOtherPixelDataIsLeftToTheDecoder) {
  struct Case {
    const char* what;
    E_TransferSyntax syntax;
    uint16_t bits_allocated, bits_stored, high_bit;
    bool is_signed;
    bool read_plain;  // false: left to the decoder, nothing written
    std::function<void(DcmDataset&)> edit;  // after the pixel layout is set; may be empty
    uint16_t frames = 1;
    double slope = 1, intercept = 0;
  };
  const Case cases[] = {
      {"16 bits unsigned", EXS_LittleEndianExplicit, 16, 16, 15, false, true, nullptr},
      {"16 bits signed, rescaled", EXS_LittleEndianExplicit, 16, 16, 15, true, true, nullptr, 1, 0.5, -1024},
      {"12 bits signed, other bits above", EXS_LittleEndianExplicit, 16, 12, 11, true, true, nullptr, 1, 1, -1024},
      {"12 bits unsigned at the top of the word", EXS_LittleEndianExplicit, 16, 12, 15, false, true, nullptr},
      {"10 bits signed amid other bits", EXS_LittleEndianImplicit, 16, 10, 12, true, true, nullptr, 1, 2.5, 7},
      {"MONOCHROME1, deflated, two frames", EXS_DeflatedLittleEndianExplicit, 16, 16, 15, true, true,
       [](DcmDataset& d) { d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME1"); }, 2},
      {"9 bits unsigned", EXS_LittleEndianExplicit, 16, 9, 8, false, true, nullptr},
      // The decoder keeps these in other ways: they are its to read.
      {"8 bits stored in 16", EXS_LittleEndianExplicit, 16, 8, 7, false, false, nullptr},
      {"8 bits allocated", EXS_LittleEndianExplicit, 8, 8, 7, false, false, nullptr},
      {"big-endian", EXS_BigEndianExplicit, 16, 16, 15, false, false, nullptr},
      {"High Bit below the stored bits", EXS_LittleEndianExplicit, 16, 12, 10, false, false, nullptr},
      {"a Modality LUT Sequence holding an item", EXS_LittleEndianExplicit, 16, 16, 15, false, false,
       [](DcmDataset& d) {
         auto* sequence = new DcmSequenceOfItems(DCM_ModalityLUTSequence);
         sequence->insert(new DcmItem());
         d.insert(sequence);
       }},
      // An empty sequence holds no table: its samples are plain ones.
      {"an empty Modality LUT Sequence", EXS_LittleEndianExplicit, 16, 16, 15, false, true,
       [](DcmDataset& d) { d.insert(new DcmSequenceOfItems(DCM_ModalityLUTSequence)); }},
      {"pixel data one sample short", EXS_LittleEndianExplicit, 16, 16, 15, false, false,
       [](DcmDataset& d) {
         const std::vector<Uint16> words = Words(kPlane - 1);
         d.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
       }},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SliceSpec spec;
    spec.columns = spec.rows = kSide;
    spec.frames = c.frames;
    spec.bitsAllocated = c.bits_allocated;
    spec.values.assign(kPlane * c.frames, 0);
    const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
    dataset->putAndInsertUint16(DCM_BitsStored, c.bits_stored);
    dataset->putAndInsertUint16(DCM_HighBit, c.high_bit);
    dataset->putAndInsertUint16(DCM_PixelRepresentation, c.is_signed ? 1 : 0);
    if (c.bits_allocated == 16) {
      const std::vector<Uint16> words = Words(kPlane * c.frames);
      dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    }
    if (c.edit) c.edit(*dataset);
    const std::shared_ptr<ImageRecord> record = ReadBack(folder.Path() + "/slice.dcm", dataset, c.syntax);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->LoadPixelData(), ImageRecord::PixelDataLoad::kDone);

    std::vector<float> volume(kPlane * c.frames, -99.0f);
    std::vector<float*> planes;
    for (uint16_t k = 0; k < c.frames; ++k) planes.push_back(volume.data() + k * kPlane);
    ASSERT_EQ(record->CopyPlainSamples(planes, kPlane, c.slope, c.intercept), c.read_plain);
    if (!c.read_plain) {
      EXPECT_EQ(volume, std::vector<float>(volume.size(), -99.0f));
      continue;
    }
    const std::vector<float> decoded = Decoded(*record, volume.size(), c.slope, c.intercept);
    ASSERT_EQ(decoded.size(), volume.size());
    for (size_t i = 0; i < volume.size(); ++i)
      ASSERT_EQ(volume[i], decoded[i]) << "sample " << i << ", word " << Words(volume.size())[i];
  }
}

}  // namespace plain_samples_test
