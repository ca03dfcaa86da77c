#include "volume/ImageRecord.h"

#include <dcmtk/dcmdata/dcbytstr.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/DicomFileStructure.h"
#include "volume/FunctionalGroupFrames.h"
#include "volume/SamplesToFloat.h"
#include "volume/SingleFrameFragments.h"

std::string DatasetString(DcmDataset& dataset, const DcmTagKey& tag) {
  DcmElement* element = nullptr;
  if (dataset.findAndGetElement(tag, element).bad() || element == nullptr) return "";
  // A text is taken whole: the library's getter of all values reads each value anew, counting
  // the values of the whole text each time, which costs time that grows with the square of a
  // long multi-valued string.
  if (auto* text = dynamic_cast<DcmByteString*>(element)) {
    char* value = nullptr;
    Uint32 length = 0;
    if (text->getString(value, length).bad() || value == nullptr) return "";
    return std::string(value, std::find(value, value + length, '\0'));
  }
  OFString text;
  if (element->getOFStringArray(text, OFFalse).bad()) return "";
  return text.c_str();
}

void ImageRecord::KeepInFileUntilUsed(uint32_t maximum_read_length) {
  LetGo([path = source_, maximum_read_length]() -> std::shared_ptr<DcmDataset> {
    DcmFileFormat file;
    if (ReadCheckedDicomFile(file, path, maximum_read_length).bad()) return nullptr;
    return std::shared_ptr<DcmDataset>(file.getAndRemoveDataset());
  });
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

namespace {
// The first item of the dataset's Modality LUT Sequence; null when there is none.
DcmItem* ModalityLutItemOf(DcmDataset& dataset) {
  DcmSequenceOfItems* sequence = nullptr;
  if (dataset.findAndGetSequence(DCM_ModalityLUTSequence, sequence).bad() || sequence == nullptr ||
      sequence->card() == 0)
    return nullptr;
  return sequence->getItem(0);
}

// The element of the item as the decoder finds it: on the item's own level and not empty.
DcmElement* NonEmptyElement(DcmItem& item, const DcmTagKey& tag) {
  DcmElement* element = nullptr;
  if (item.findAndGetElement(tag, element, OFFalse).bad() || element == nullptr || element->getLength() == 0)
    return nullptr;
  return element;
}

// The descriptor's value at the index, a signed value taken as its bits; 0 when absent.
uint16_t DescriptorValue(DcmElement& descriptor, unsigned long index) {
  Uint16 value = 0;
  Sint16 signed_value = 0;
  if (descriptor.getUint16(value, index).good()) return value;
  if (descriptor.getSint16(signed_value, index).good()) return static_cast<uint16_t>(signed_value);
  return 0;
}
}  // namespace

bool ImageRecord::HasModalityLut() {
  ScopedLock hold(Lock());
  return Held() != nullptr && ModalityLutItemOf(*Held()) != nullptr;
}

bool ImageRecord::GetModalityLut(ModalityLutItem& lut) {
  ScopedLock hold(Lock());
  lut = ModalityLutItem();
  DcmItem* item = Held() != nullptr ? ModalityLutItemOf(*Held()) : nullptr;
  if (item == nullptr) return false;
  if (DcmElement* descriptor = NonEmptyElement(*item, DCM_LUTDescriptor)) {
    OFString text;
    if (descriptor->getOFStringArray(text, OFFalse).good()) lut.descriptor = text.c_str();
    Uint16 probe = 0;
    Sint16 signed_probe = 0;
    if (descriptor->getUint16(probe, 0).good() || descriptor->getSint16(signed_probe, 0).good())
      lut.descriptor_values = descriptor->getVM();
    lut.entries = DescriptorValue(*descriptor, 0);
    lut.first_mapped = DescriptorValue(*descriptor, 1);
    lut.bits_per_entry = DescriptorValue(*descriptor, 2);
  }
  DcmElement* data = NonEmptyElement(*item, DCM_LUTData);
  if (data == nullptr) return true;
  // More words than any table holds are counted, not read.
  if (data->getLength() / sizeof(Uint16) > 65536) {
    lut.held_words = data->getLength() / sizeof(Uint16);
    return true;
  }
  Uint16* words = nullptr;
  if (data->getUint16Array(words).bad() || words == nullptr) return true;  // not words: the decoder holds none
  const DcmEVR vr = data->getVR();
  lut.held_words = vr == EVR_OW || vr == EVR_lt ? data->getLength() / sizeof(Uint16) : data->getVM();
  lut.words.assign(words, words + std::min<unsigned long>(lut.held_words, data->getLength() / sizeof(Uint16)));
  return true;
}

bool ImageRecord::GetFunctionalGroupFrames(FunctionalGroupFrames& frames) {
  ScopedLock hold(Lock());
  return Held() != nullptr && ReadFunctionalGroupFrames(*Held(), frames);
}

bool ImageRecord::HasElement(const DcmTagKey& tag) {
  ScopedLock hold(Lock());
  return Held() != nullptr && Held()->tagExists(tag);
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

bool ImageRecord::GetFragmentLengths(std::vector<uint32_t>& lengths) {
  ScopedLock hold(Lock());
  lengths.clear();
  DcmElement* element = nullptr;
  if (Held() == nullptr || Held()->findAndGetElement(DCM_PixelData, element).bad()) return false;
  auto* pixels = dynamic_cast<DcmPixelData*>(element);
  E_TransferSyntax syntax = EXS_Unknown;
  const DcmRepresentationParameter* parameter = nullptr;
  DcmPixelSequence* sequence = nullptr;
  if (pixels == nullptr) return false;
  pixels->getOriginalRepresentationKey(syntax, parameter);
  if (!DcmXfer(syntax).isEncapsulated() ||
      pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || sequence == nullptr)
    return false;
  // Item after item: asking for each by its index walks the list from its start every time.
  DcmObject* item = sequence->nextInContainer(nullptr);  // the offset table
  while (item != nullptr && (item = sequence->nextInContainer(item)) != nullptr)
    lengths.push_back(item->getLength());
  return true;
}

namespace {
// The library reads OW pixel data of a big-endian file as 16-bit words, so each 32-bit sample
// comes out with its two halves exchanged; this exchanges them back (and again, to restore).
// Nothing for other files, or when the samples cannot be reached.
void ExchangeHalvesOf32BitBigEndianSamples(DcmDataset& dataset) {
  Uint16 bits = 0;
  DcmElement* pixels = nullptr;
  Uint16* words = nullptr;
  if (dataset.getOriginalXfer() != EXS_BigEndianExplicit ||
      dataset.findAndGetUint16(DCM_BitsAllocated, bits).bad() || bits != 32 ||
      dataset.findAndGetElement(DCM_PixelData, pixels).bad() || pixels->getVR() != EVR_OW ||
      pixels->getUint16Array(words).bad() || words == nullptr)
    return;
  const size_t count = pixels->getLength() / sizeof(Uint16);
  for (size_t i = 0; i + 1 < count; i += 2) std::swap(words[i], words[i + 1]);
}

// The syntax to decode the dataset's pixel data as. The JPEG-LS decoder puts the decoded samples
// in place of the compressed ones, while the dataset still names the compressed syntax: a second
// decoder is told what the pixel data holds now, or it finds no compressed data.
E_TransferSyntax HeldSyntax(DcmDataset& dataset) {
  DcmElement* element = nullptr;
  if (!DcmXfer(dataset.getOriginalXfer()).isEncapsulated() ||
      dataset.findAndGetElement(DCM_PixelData, element).bad())
    return EXS_Unknown;
  auto* pixels = dynamic_cast<DcmPixelData*>(element);
  E_TransferSyntax held = EXS_Unknown;
  const DcmRepresentationParameter* parameter = nullptr;
  if (pixels == nullptr) return EXS_Unknown;
  pixels->getOriginalRepresentationKey(held, parameter);
  return DcmXfer(held).isEncapsulated() ? EXS_Unknown : EXS_LittleEndianExplicit;
}
}  // namespace

ImageRecord::PixelDataLoad ImageRecord::LoadPixelData() {
  ScopedLock hold(Lock());
  DcmStack stack;
  if (Held() == nullptr || Held()->search(DCM_PixelData, stack, ESM_fromHere, OFFalse).bad())
    return PixelDataLoad::kDone;
  auto* pixels = dynamic_cast<DcmPixelData*>(stack.top());
  if (pixels == nullptr) return PixelDataLoad::kDone;
  const OFCondition loaded = pixels->loadAllDataIntoMemory();
  if (loaded == EC_MemoryExhausted) return PixelDataLoad::kOutOfMemory;
  if (loaded.bad()) return PixelDataLoad::kDamaged;
  JoinFragmentsOfSingleFrame(*Held());
  // As the decoder asks for it: the whole dataset in the uncompressed syntax.
  if (DcmXfer(Held()->getOriginalXfer()).isEncapsulated() &&
      Held()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr) == EC_MemoryExhausted)
    return PixelDataLoad::kOutOfMemory;
  return PixelDataLoad::kDone;
}

namespace {
// The layout of the dataset's samples when its pixel data is plain 16-bit greyscale words as
// CopyPlainSamples takes them; false otherwise.
bool PlainWordLayout(DcmDataset& dataset, StoredWordLayout& layout) {
  const E_TransferSyntax syntax = dataset.getOriginalXfer();
  if (syntax != EXS_LittleEndianExplicit && syntax != EXS_LittleEndianImplicit &&
      syntax != EXS_DeflatedLittleEndianExplicit)
    return false;
  Uint16 allocated = 0, representation = 0, samples = 0;
  OFString photometric;
  if (ModalityLutItemOf(dataset) != nullptr || dataset.findAndGetUint16(DCM_BitsAllocated, allocated).bad() ||
      dataset.findAndGetUint16(DCM_BitsStored, layout.bits_stored).bad() ||
      dataset.findAndGetUint16(DCM_HighBit, layout.high_bit).bad() ||
      dataset.findAndGetUint16(DCM_PixelRepresentation, representation).bad() ||
      dataset.findAndGetUint16(DCM_SamplesPerPixel, samples).bad() ||
      dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric).bad())
    return false;
  layout.is_signed = representation == 1;
  return allocated == 16 && representation <= 1 && samples == 1 && DecodesAs16Bit(layout) &&
         (photometric == "MONOCHROME1" || photometric == "MONOCHROME2");
}
}  // namespace

bool ImageRecord::CopyPlainSamples(const std::vector<float*>& planes, size_t plane_size, double slope,
                                   double intercept) {
  ScopedLock hold(Lock());
  StoredWordLayout layout;
  DcmElement* pixels = nullptr;
  Uint16* words = nullptr;
  if (Held() == nullptr || !PlainWordLayout(*Held(), layout) ||
      Held()->findAndGetElement(DCM_PixelData, pixels).bad() || pixels == nullptr ||
      pixels->getVR() != EVR_OW || pixels->getLength() / sizeof(Uint16) < plane_size * planes.size() ||
      pixels->getUint16Array(words).bad() || words == nullptr)
    return false;
  for (size_t k = 0; k < planes.size(); ++k)
    StoredWordsToFloat(words + k * plane_size, plane_size, layout, planes[k], slope, intercept);
  return true;
}

std::shared_ptr<DicomImage> ImageRecord::CreateDicomImage() {
  ScopedLock hold(Lock());
  if (Held() == nullptr) return nullptr;
  // The decoder copies the samples as it is made: the dataset keeps the words as the library
  // read them, so a second decoder starts from the same state.
  ExchangeHalvesOf32BitBigEndianSamples(*Held());
  // The decoder's rescale would keep its results as integers (a fractional slope truncated, a large
  // one overflowing without a word): the import maps the stored values itself, in floats.
  const unsigned long flags = ModalityLutItemOf(*Held()) != nullptr ? 0UL : CIF_IgnoreModalityTransformation;
  // Flags, first frame and frame count all unsigned long: the slope-and-intercept overload is no
  // candidate.
  auto image = std::make_shared<DicomImage>(Held(), HeldSyntax(*Held()), flags, 0UL, 0UL);
  ExchangeHalvesOf32BitBigEndianSamples(*Held());
  return image;
}

void ImageRecord::RemoveDecodedRepresentations() {
  ScopedLock hold(Lock());
  if (Held() == nullptr) return;
  Held()->removeAllButOriginalRepresentations();
  // Pixel data that was read from its file on demand goes too (a series would otherwise keep all
  // its files in memory); it is read again should another decoder need it. Not from a big-endian
  // file: the library reads it again without swapping its bytes.
  if (Held()->getOriginalXfer() == EXS_BigEndianExplicit) return;
  DcmElement* pixels = nullptr;
  if (Held()->findAndGetElement(DCM_PixelData, pixels).good() && pixels != nullptr) pixels->compact();
}
