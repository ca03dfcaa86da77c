/*
 * Turns SliceSpec descriptions into DICOM data sets and writes them as sample files, plain,
 * deflated, compressed or deliberately odd. Nearly every writer starts from MakeDataset and then
 * edits, re-encodes or wraps the result. Compressed pixel data comes by two routes: DCMTK's own
 * encoders, which must be registered before a data set is asked for their syntax, or fragments
 * made here and wrapped by WriteEncapsulatedFile. WriteDeflatedFile goes round DCMTK and streams
 * ready-encoded elements through zlib, so that huge values never lie in memory. The bool writers
 * report failure as false.
 */
#include "dicom_samples/SyntheticDicom.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <openjpeg-2.5/openjpeg.h>  // by its folder: ITK ships an older header of that name

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numeric>
#include <random>
#include <utility>

namespace {
// An empty value leaves the attribute out altogether instead of storing it with zero length, so a
// spec can describe a file that lacks it.
void PutIfGiven(DcmItem& data, const DcmTagKey& tag, const std::string& value) {
  if (!value.empty()) data.putAndInsertString(tag, value.c_str());
}

// Without values the samples are a ramp 0, 1, 2 and on across all frames and colour channels. A
// given list is cut or filled with zeros to the exact count: 16 x 16 RGB in one frame takes 768
// samples.
void PutPixels(DcmDataset& data, const SliceSpec& spec) {
  const size_t samples = static_cast<size_t>(spec.columns) * spec.rows * spec.frames * (spec.rgb ? 3 : 1);
  std::vector<int32_t> values = spec.values;
  if (values.empty())
    for (size_t i = 0; i < samples; ++i) values.push_back(static_cast<int32_t>(i));
  values.resize(samples, 0);
  if (spec.bitsAllocated == 8) {
    // Each sample keeps its lowest 8 bits, so the ramp starts again at 0 after 255.
    std::vector<Uint8> bytes(values.begin(), values.end());
    data.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
  } else if (spec.bitsAllocated == 32) {
    std::vector<Uint16> words;  // each sample as two words in this machine's (little-endian) order
    // The low word goes first: 0x00012345 becomes 0x2345, 0x0001. WriteDicomFile relies on this
    // order when it exchanges the pairs for big endian.
    for (int32_t v : values) {
      words.push_back(static_cast<Uint16>(static_cast<uint32_t>(v) & 0xFFFF));
      words.push_back(static_cast<Uint16>(static_cast<uint32_t>(v) >> 16));
    }
    data.putAndInsertUint16Array(DCM_PixelData, words.data(),
                                 static_cast<unsigned long>(words.size()));
  } else {
    std::vector<Uint16> words;
    // Nothing is masked to bitsStored: -1000 becomes 0xFC18, with the sign carried through the
    // bits above a 12-bit sample.
    for (int32_t v : values) words.push_back(static_cast<Uint16>(v));  // two's complement when signed
    data.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
  }
}
}  // namespace

// The data set keeps its elements in tag order itself, so the order of these calls does not shape
// the file. The caller may still edit the result before writing it.
std::shared_ptr<DcmDataset> MakeDataset(const SliceSpec& spec) {
  auto data = std::make_shared<DcmDataset>();
  // Every modality other than RTDOSE is stored under the CT class, whatever its text says.
  data->putAndInsertString(DCM_SOPClassUID, spec.modality == "RTDOSE" ? UID_RTDoseStorage : UID_CTImageStorage);
  PutIfGiven(*data, DCM_SOPInstanceUID, spec.sopUid);
  data->putAndInsertString(DCM_PatientID, spec.patientId.c_str());
  data->putAndInsertString(DCM_PatientName, spec.patientName.c_str());
  data->putAndInsertString(DCM_PatientSex, "F");
  data->putAndInsertString(DCM_StudyInstanceUID, spec.studyUid.c_str());
  data->putAndInsertString(DCM_StudyDescription, spec.studyDescription.c_str());
  PutIfGiven(*data, DCM_SeriesDescription, spec.seriesDescription);
  PutIfGiven(*data, DCM_BodyPartExamined, spec.bodyPartExamined);
  data->putAndInsertString(DCM_SeriesInstanceUID, spec.seriesUid.c_str());
  data->putAndInsertString(DCM_SeriesNumber, "3");
  data->putAndInsertString(DCM_Modality, spec.modality.c_str());
  PutIfGiven(*data, DCM_ImagePositionPatient, spec.position);
  PutIfGiven(*data, DCM_ImageOrientationPatient, spec.orientation);
  PutIfGiven(*data, DCM_PixelSpacing, spec.pixelSpacing);
  PutIfGiven(*data, DCM_SliceThickness, spec.sliceThickness);
  PutIfGiven(*data, DCM_RescaleIntercept, spec.rescaleIntercept);
  // The slope follows the intercept: both are stated or neither is, and the slope is 1, so a real
  // value is the stored one plus the intercept.
  if (!spec.rescaleIntercept.empty()) data->putAndInsertString(DCM_RescaleSlope, "1");
  PutIfGiven(*data, DCM_GridFrameOffsetVector, spec.gridFrameOffsets);
  PutIfGiven(*data, DCM_DoseGridScaling, spec.doseGridScaling);
  PutIfGiven(*data, DCM_WindowCenter, spec.windowCenter);
  PutIfGiven(*data, DCM_WindowWidth, spec.windowWidth);
  PutIfGiven(*data, DCM_AcquisitionNumber, spec.acquisitionNumber);
  PutIfGiven(*data, DCM_InstanceNumber, spec.instanceNumber);
  // A single frame is stated by leaving the attribute out, as in an ordinary slice.
  if (spec.frames > 1) data->putAndInsertString(DCM_NumberOfFrames, std::to_string(spec.frames).c_str());
  data->putAndInsertUint16(DCM_SamplesPerPixel, spec.rgb ? 3 : 1);
  data->putAndInsertString(DCM_PhotometricInterpretation, spec.rgb ? "RGB" : "MONOCHROME2");
  if (spec.rgb) data->putAndInsertUint16(DCM_PlanarConfiguration, 0);
  data->putAndInsertUint16(DCM_Rows, spec.rows);
  data->putAndInsertUint16(DCM_Columns, spec.columns);
  data->putAndInsertUint16(DCM_BitsAllocated, spec.bitsAllocated);
  data->putAndInsertUint16(DCM_BitsStored, spec.bitsStored);
  // Samples sit at the low end of their word: 12 bits stored give high bit 11. bitsStored must be
  // at least 1, or the subtraction wraps.
  data->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(spec.bitsStored - 1));
  data->putAndInsertUint16(DCM_PixelRepresentation, spec.isSigned ? 1 : 0);
  // The pixel count comes from the spec, not from the Rows and Columns elements. Changing those
  // elements later leaves the pixel data at its old length.
  PutPixels(*data, spec);
  return data;
}

namespace {
// One functional group: a sequence of one item holding the given elements.
void PutGroup(DcmItem& groups, const DcmTagKey& sequence,
              const std::vector<std::pair<DcmTagKey, std::string>>& elements) {
  DcmItem* item = nullptr;
  // Item 0 is made on the first call and found again on a later one for the same sequence.
  if (groups.findOrCreateSequenceItem(sequence, item, 0).bad()) return;
  // Empty values are skipped here too, so a group whose values are all empty remains as an item
  // without elements.
  for (const auto& [tag, value] : elements) PutIfGiven(*item, tag, value);
}
}  // namespace

// Needs at least one slice and at most 65535, the range of the frame count. The first slice
// supplies the size, the identifiers and everything else outside the functional groups, so the
// others must match it in columns and rows.
std::shared_ptr<DcmDataset> MakeEnhancedCtDataset(const std::vector<SliceSpec>& slices) {
  SliceSpec whole = slices.front();
  whole.frames = static_cast<uint16_t>(slices.size());
  whole.values.clear();
  for (const SliceSpec& slice : slices) {
    std::vector<int32_t> values = slice.values;
    // The ramp starts again at 0 in each frame, unlike the one PutPixels makes: two 4 x 4 slices
    // give 0 to 15 twice. A given list is appended at its own length, so it must hold exactly one
    // plane for the next frame to begin in the right place.
    if (values.empty()) {
      values.resize(static_cast<size_t>(slice.columns) * slice.rows);
      for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i);
    }
    whole.values.insert(whole.values.end(), values.begin(), values.end());
  }
  const std::shared_ptr<DcmDataset> data = MakeDataset(whole);
  // Replaces the class MakeDataset chose from the modality.
  data->putAndInsertString(DCM_SOPClassUID, UID_EnhancedCTImageStorage);
  // These values now belong to the functional groups. Left at the top level, they would state the
  // first slice's geometry for the whole image. The removed element passes to the caller, hence
  // the delete, which does nothing for a tag that was absent.
  for (const DcmTagKey& tag : {DCM_ImagePositionPatient, DCM_ImageOrientationPatient, DCM_PixelSpacing,
                               DCM_SliceThickness, DCM_RescaleIntercept, DCM_RescaleSlope})
    delete data->remove(tag);

  using Group = std::pair<DcmTagKey, std::vector<std::pair<DcmTagKey, std::string>>>;
  // The groups come in the same number and order for every slice, so one index means the same
  // group in all of them. The comparison below depends on that.
  const auto groups_of = [](const SliceSpec& slice) {
    const std::string slope = slice.rescaleIntercept.empty() ? "" : "1";
    return std::vector<Group>{
        {DCM_PlanePositionSequence, {{DCM_ImagePositionPatient, slice.position}}},
        {DCM_PlaneOrientationSequence, {{DCM_ImageOrientationPatient, slice.orientation}}},
        {DCM_PixelMeasuresSequence, {{DCM_PixelSpacing, slice.pixelSpacing}, {DCM_SliceThickness, slice.sliceThickness}}},
        {DCM_PixelValueTransformationSequence,
         {{DCM_RescaleIntercept, slice.rescaleIntercept}, {DCM_RescaleSlope, slope}, {DCM_RescaleType, "HU"}}}};
  };
  const std::vector<Group> first = groups_of(slices.front());
  DcmItem* shared = nullptr;
  // Made before the loop, so the shared sequence has its item even when no group turns out to be
  // shared.
  data->findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0);
  for (size_t g = 0; g < first.size(); ++g) {
    bool alike = true;
    // Values are compared as text, so "1" and "1.0" count as different and send the group to the
    // frames.
    for (const SliceSpec& slice : slices) alike = alike && groups_of(slice)[g].second == first[g].second;
    for (size_t f = 0; f < slices.size(); ++f) {
      DcmItem* frame = nullptr;
      // The frame's item is made even when the group is shared, which gives the per-frame sequence
      // one item per frame in every case. Three slices that differ only in position get three
      // position items, while orientation, spacing and rescale are written once.
      data->findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, frame, static_cast<long>(f));
      if (!alike) PutGroup(*frame, first[g].first, groups_of(slices[f])[g].second);
    }
    if (alike) PutGroup(*shared, first[g].first, first[g].second);
  }
  return data;
}

bool WriteDicomFile(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax) {
  // The data set from MakeDataset is gone after this statement; the changes below act on the
  // file's own copy.
  DcmFileFormat file(MakeDataset(spec).get());  // copies the dataset
  if (syntax == EXS_BigEndianExplicit && spec.bitsAllocated == 32) {
    // DCMTK writes the words of OW data one by one; with each sample's two words exchanged first,
    // the file holds every sample as one big-endian 32-bit number, as scanners write them.
    DcmElement* pixels = nullptr;
    Uint16* words = nullptr;
    if (file.getDataset()->findAndGetElement(DCM_PixelData, pixels).bad() ||
        pixels->getUint16Array(words).bad())
      return false;
    // The pointer leads into the element's own buffer, so the exchange changes what is saved.
    // 0x00012345 lies there as 0x2345, 0x0001; exchanged and written big endian it becomes the
    // bytes 00 01 23 45. The length is in bytes, hence the division by 2.
    for (size_t i = 0; i + 1 < pixels->getLength() / 2; i += 2) std::swap(words[i], words[i + 1]);
  }
  return file.saveFile(path.c_str(), syntax).good();
}

// For a data set edited after MakeDataset, which stays as the caller left it.
bool WriteDicomFile(const std::string& path, DcmDataset& dataset, E_TransferSyntax syntax) {
  DcmFileFormat file(&dataset);  // copies the dataset
  return file.saveFile(path.c_str(), syntax).good();
}

namespace {
// The lowest `count` bytes of the value, lowest first.
std::string LittleEndian(uint32_t value, int count) {
  std::string bytes;
  // The shift binds tighter than the mask: 0x0102 in 2 bytes gives 02, then 01. The count must not
  // exceed 4, the width of the value.
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// One explicit little-endian element of the meta header: a short value type (UI, UL) or OB.
std::string MetaElement(uint16_t element, const std::string& vr, std::string value) {
  // DICOM values have even length, and the length stated below includes the padding: a UID of 25
  // characters is stated as 26.
  if (value.size() % 2 != 0) value += '\0';
  const auto size = static_cast<uint32_t>(value.size());
  // OB has two reserved bytes before a 4-byte length. The short types have only a 2-byte length,
  // which limits their values to 65535 bytes.
  const std::string length =
      vr == "OB" ? std::string(2, '\0') + LittleEndian(size, 4) : LittleEndian(size, 2);
  return LittleEndian(0x0002, 2) + LittleEndian(element, 2) + vr + length + value;
}
}  // namespace

// Writes the meta header plain, then one deflate stream of dataset_start, that many zero bytes and
// dataset_end. The two strings go in unchecked: they must already be explicit little endian, and a
// header that claims the zeros as its value must end dataset_start and state its own length.
bool WriteDeflatedFile(const std::string& path, const std::string& dataset_start, uint64_t zeros,
                       const std::string& dataset_end) {
  // Collected first because the group length, written ahead of these elements, counts the bytes
  // that follow it and not itself.
  const std::string meta =
      MetaElement(0x0001, "OB", std::string("\0\1", 2)) +
      MetaElement(0x0002, "UI", UID_CTImageStorage) +
      MetaElement(0x0003, "UI", "1.2.826.0.1.3680043.9.7009.1") +
      MetaElement(0x0010, "UI", UID_DeflatedExplicitVRLittleEndianTransferSyntax);
  std::ofstream out(path, std::ios::binary);
  out << std::string(128, '\0') << "DICM"
      << MetaElement(0x0000, "UL", LittleEndian(static_cast<uint32_t>(meta.size()), 4)) << meta;
  z_stream stream{};
  // Negative window bits ask zlib for a raw deflate stream without its header and checksum, which
  // is the form the deflated transfer syntax uses.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return false;
  // One block of zeros is fed again and again, so memory use stays the same for any count.
  std::vector<unsigned char> input(1 << 20, 0), output(1 << 16);
  const auto feed = [&](const unsigned char* data, size_t size, int flush) {
    // zlib's field is not const, but deflate only reads from it.
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // A full output buffer may mean that more is waiting, so deflate is called again until it
    // leaves room; by then it has taken all the input. If the output just happened to fit exactly,
    // the extra call adds nothing.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, flush);
      out.write(reinterpret_cast<const char*>(output.data()),
                static_cast<std::streamsize>(output.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  feed(reinterpret_cast<const unsigned char*>(dataset_start.data()), dataset_start.size(),
       Z_NO_FLUSH);
  // For 2500000 zeros this feeds 1048576 bytes twice and then 402848.
  for (uint64_t left = zeros; left > 0;) {
    const size_t now = static_cast<size_t>(std::min<uint64_t>(left, input.size()));
    feed(input.data(), now, Z_NO_FLUSH);
    left -= now;
  }
  feed(reinterpret_cast<const unsigned char*>(dataset_end.data()), dataset_end.size(), Z_NO_FLUSH);
  // Only this call ends the stream: it writes out what zlib still holds and marks the last block.
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return static_cast<bool>(out);
}

// The file is well formed as DICOM and names a JPEG syntax, but its one fragment holds eight fixed
// bytes that are no JPEG image. A reader gets the attributes and fails only on decoding.
bool WriteUndecodableFile(const std::string& path, const SliceSpec& spec) {
  std::shared_ptr<DcmDataset> data = MakeDataset(spec);
  // The native element has to go first, since inserting a second one with the same tag would be
  // refused.
  delete data->remove(DCM_PixelData);
  auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
  sequence->insert(new DcmPixelItem(DCM_PixelItemTag));  // the empty offset table
  auto* junk = new DcmPixelItem(DCM_PixelItemTag);
  const Uint8 bytes[8] = {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  junk->putUint8Array(bytes, sizeof bytes);
  sequence->insert(junk);
  auto* pixels = new DcmPixelData(DCM_PixelData);
  // Ownership moves upwards: the sequence owns its items, the pixel data the sequence, and the
  // data set the pixel data, so nothing here is deleted by hand. Saving in the syntax named here
  // writes the fragments as they are, without any codec.
  pixels->putOriginalRepresentation(EXS_JPEGProcess1, nullptr, sequence);
  data->insert(pixels);
  DcmFileFormat file(data.get());
  return file.saveFile(path.c_str(), EXS_JPEGProcess1).good();
}

// Replaces the Pixel Data of the caller's own data set. The fragments are not compared with the
// stated rows, columns or frames, so a file can announce more than it holds.
bool WriteEncapsulatedFile(const std::string& path, DcmDataset& dataset, E_TransferSyntax syntax,
                           const std::vector<std::vector<Uint8>>& fragments) {
  delete dataset.remove(DCM_PixelData);
  auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
  sequence->insert(new DcmPixelItem(DCM_PixelItemTag));  // the empty offset table
  // Each fragment is copied, so the padding leaves the caller's list alone. Item lengths must be
  // even: 5 bytes become 6, and an empty fragment stays empty.
  for (std::vector<Uint8> bytes : fragments) {
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
    fragment->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size()));
    sequence->insert(fragment);
  }
  auto* pixels = new DcmPixelData(DCM_PixelData);
  pixels->putOriginalRepresentation(syntax, nullptr, sequence);
  dataset.insert(pixels);
  DcmFileFormat file(&dataset);
  return file.saveFile(path.c_str(), syntax).good();
}

// Writes the spec with the given writer, reads the file back and appends its fragments to the
// list, which is not cleared first. On success, syntax holds the one the pixel data was stored in.
bool ReadWrittenFragments(const std::string& path, const SliceSpec& spec,
                          bool (*write)(const std::string&, const SliceSpec&), DcmFileFormat& file,
                          E_TransferSyntax& syntax, std::vector<std::vector<uint8_t>>& fragments) {
  DcmElement* element = nullptr;
  const DcmRepresentationParameter* parameter = nullptr;
  DcmPixelSequence* sequence = nullptr;
  if (!write(path, spec) || file.loadFile(path.c_str()).bad() ||
      file.getDataset()->findAndGetElement(DCM_PixelData, element).bad())
    return false;
  auto* pixels = static_cast<DcmPixelData*>(element);
  // This fills in the syntax and parameter with which the next call looks up the fragments.
  pixels->getOriginalRepresentationKey(syntax, parameter);
  if (pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad()) return false;
  // The inner call yields the first item, the offset table, and the outer one the item after it,
  // so the loop starts at the first real fragment.
  for (DcmObject* item = sequence->nextInContainer(sequence->nextInContainer(nullptr)); item != nullptr;
       item = sequence->nextInContainer(item)) {
    Uint8* data = nullptr;
    auto* fragment = static_cast<DcmPixelItem*>(item);
    if (fragment->getUint8Array(data).bad()) return false;
    fragments.emplace_back(data, data + fragment->getLength());
  }
  return true;
}

namespace {
// Replaces the pixel data with an encapsulated sequence of one fragment per frame.
bool WriteEncapsulated(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax,
                       const std::vector<std::vector<Uint8>>& frames) {
  return WriteEncapsulatedFile(path, *MakeDataset(spec), syntax, frames);
}

// A growing file in memory for OpenJPEG's callbacks. The position may move back to overwrite
// earlier bytes, while the buffer never shrinks, so its size is the length of the codestream.
struct MemoryWriter {
  std::vector<Uint8> bytes;
  size_t at = 0;
};
// Overwrites what is there and grows only past the end: with 10 bytes held and the position at 8,
// writing 4 bytes leaves 12.
OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto& writer = *static_cast<MemoryWriter*>(user);
  if (writer.bytes.size() < writer.at + count) writer.bytes.resize(writer.at + count);
  std::memcpy(writer.bytes.data() + writer.at, buffer, count);
  writer.at += count;
  return count;
}
// The count is signed, so the sum is made in the signed type. Skipping past the end fills the gap
// with zeros.
OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto& writer = *static_cast<MemoryWriter*>(user);
  writer.at = static_cast<size_t>(static_cast<OPJ_OFF_T>(writer.at) + count);
  if (writer.bytes.size() < writer.at) writer.bytes.resize(writer.at);
  return count;
}
// Only moves the position; a later write or skip grows the buffer if needed.
OPJ_BOOL SeekTo(OPJ_OFF_T position, void* user) {
  static_cast<MemoryWriter*>(user)->at = static_cast<size_t>(position);
  return OPJ_TRUE;
}

// One frame as a JPEG 2000 codestream, lossless or irreversible at a quarter of its bytes; empty
// when OpenJPEG refuses.
std::vector<Uint8> EncodeJpeg2000(const SliceSpec& spec, const int32_t* samples, bool lossy = false) {
  // One grey component at full resolution, so an RGB spec does not fit here. The precision is
  // bitsStored, and the samples must lie within it.
  opj_image_cmptparm_t component = {};
  component.dx = component.dy = 1;
  component.w = spec.columns;
  component.h = spec.rows;
  component.prec = spec.bitsStored;
  component.sgnd = spec.isSigned ? 1 : 0;
  opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
  if (image == nullptr) return {};
  // Creating the image sizes only its component; the image area has to be set separately.
  image->x1 = spec.columns;
  image->y1 = spec.rows;
  const size_t count = static_cast<size_t>(spec.columns) * spec.rows;
  for (size_t i = 0; i < count; ++i) image->comps[0].data[i] = samples[i];
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = lossy ? 4 : 0;  // 0: lossless
  parameters.irreversible = lossy ? 1 : 0;
  parameters.cp_disto_alloc = 1;
  // One resolution means no wavelet decomposition. OpenJPEG's default of six would need at least
  // 32 pixels a side.
  parameters.numresolution = 1;  // the test images are a few pixels wide
  MemoryWriter writer;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(stream, &writer, nullptr);
  opj_stream_set_write_function(stream, WriteBytes);
  opj_stream_set_skip_function(stream, SkipBytes);
  opj_stream_set_seek_function(stream, SeekTo);
  // Each step runs only if the one before it succeeded, and the clean-up below runs either way.
  const bool done = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return done ? writer.bytes : std::vector<Uint8>{};
}

// Follows the same ramp and filling rules as PutPixels for one channel, so a JPEG 2000 file holds
// the same samples as the plain one. The ramp runs on across frames: the second 4 x 4 frame starts
// at 16.
std::vector<int32_t> StoredValues(const SliceSpec& spec) {
  const size_t samples = static_cast<size_t>(spec.columns) * spec.rows * spec.frames;
  std::vector<int32_t> values = spec.values;
  if (values.empty())
    for (size_t i = 0; i < samples; ++i) values.push_back(static_cast<int32_t>(i));
  values.resize(samples, 0);
  return values;
}
}  // namespace

// Encodes the first frame only, without loss, whatever frame count the spec states.
std::vector<Uint8> EncodeJpeg2000Frame(const SliceSpec& spec) {
  return EncodeJpeg2000(spec, StoredValues(spec).data());
}

namespace {
bool WriteJpeg2000(const std::string& path, const SliceSpec& spec, bool lossy) {
  const std::vector<int32_t> values = StoredValues(spec);
  const size_t plane = static_cast<size_t>(spec.columns) * spec.rows;
  std::vector<std::vector<Uint8>> frames;
  for (size_t k = 0; k < spec.frames; ++k) {
    // All frames are encoded before anything is written, so a refused frame leaves no file behind.
    frames.push_back(EncodeJpeg2000(spec, values.data() + k * plane, lossy));
    if (frames.back().empty()) return false;
  }
  return WriteEncapsulated(path, spec, lossy ? EXS_JPEG2000 : EXS_JPEG2000LosslessOnly, frames);
}
}  // namespace

bool WriteJpeg2000File(const std::string& path, const SliceSpec& spec) { return WriteJpeg2000(path, spec, false); }

bool WriteJpeg2000LossyFile(const std::string& path, const SliceSpec& spec) { return WriteJpeg2000(path, spec, true); }

namespace {
// The slice as the library's own encoder for the syntax writes it (registered by the caller).
bool WriteWithLibraryEncoder(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax,
                             const DcmRepresentationParameter* parameter = nullptr) {
  DcmFileFormat file(MakeDataset(spec).get());
  // Encoding happens here in memory. It fails when no registered codec can produce the syntax from
  // this image, and then no file is created.
  if (file.getDataset()->chooseRepresentation(syntax, parameter).bad() || !file.getDataset()->canWriteXfer(syntax))
    return false;
  // A lossy encoder gives the image a new SOP Instance UID: the file keeps the one described.
  if (!spec.sopUid.empty()) file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, spec.sopUid.c_str());
  return file.saveFile(path.c_str(), syntax).good();
}
}  // namespace

bool WriteJpegLsFile(const std::string& path, const SliceSpec& spec) {
  // The codec registry is shared by the whole process; the flag lets concurrent first calls wait
  // until registration is complete.
  static std::once_flag once;
  std::call_once(once, [] { DJLSEncoderRegistration::registerCodecs(); });
  return WriteWithLibraryEncoder(path, spec, EXS_JPEGLSLossless);
}

bool WriteRleFile(const std::string& path, const SliceSpec& spec) {
  static std::once_flag once;
  std::call_once(once, [] { DcmRLEEncoderRegistration::registerCodecs(); });
  return WriteWithLibraryEncoder(path, spec, EXS_RLELossless);
}

bool WriteJpegFile(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax) {
  static std::once_flag once;
  std::call_once(once, [] { DJEncoderRegistration::registerCodecs(); });
  const DJ_RPLossless lossless;
  const DJ_RPLossy lossy;
  // The parameter's class must suit the process: both forms of process 14 are lossless, and every
  // other syntax passed in gets the lossy settings.
  const bool is_lossless = syntax == EXS_JPEGProcess14 || syntax == EXS_JPEGProcess14SV1;
  return WriteWithLibraryEncoder(path, spec, syntax,
                                 is_lossless ? static_cast<const DcmRepresentationParameter*>(&lossless) : &lossy);
}

bool WriteJpegLsNearLosslessFile(const std::string& path, const SliceSpec& spec) {
  // This flag is separate from the one in WriteJpegLsFile, so registration may be asked for twice;
  // DCMTK ignores the second request.
  static std::once_flag once;
  std::call_once(once, [] { DJLSEncoderRegistration::registerCodecs(); });
  // Each decoded sample may differ from the original by up to 2: a stored 100 comes back as 98 to
  // 102.
  const DJLSRepresentationParameter near_lossless(2, OFFalse);
  return WriteWithLibraryEncoder(path, spec, EXS_JPEGLSLossy, &near_lossless);
}

bool WriteUnknownVrFile(const std::string& path, const SliceSpec& spec) {
  std::shared_ptr<DcmDataset> data = MakeDataset(spec);
  // These elements keep their bytes but lose their type, so a reader has to know it from the tag.
  // An attribute the spec left out becomes an empty UN element.
  for (const DcmTagKey& tag : {DCM_SeriesInstanceUID, DCM_Modality, DCM_PixelSpacing}) {
    OFString value;
    data->findAndGetOFStringArray(tag, value);
    std::string bytes = value.c_str();
    // Padding follows the real type: a UID ends in a zero byte, the text values in a space.
    if (bytes.size() % 2 != 0) bytes += tag == DCM_SeriesInstanceUID ? '\0' : ' ';
    auto* unknown = new DcmOtherByteOtherWord(DcmTag(tag, EVR_UN));
    unknown->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    // OFTrue replaces the typed element; without it the insertion would be refused as a duplicate.
    data->insert(unknown, OFTrue);
  }
  DcmFileFormat file(data.get());
  // Explicit VR is needed here, since implicit VR would not record the UN at all.
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// The six-byte fragment is the same for any spec: the file names a video syntax but holds no
// picture to decode.
bool WriteMpeg2File(const std::string& path, const SliceSpec& spec) {
  return WriteEncapsulated(path, spec, EXS_MPEG2MainProfileAtMainLevel, {{0x00, 0x00, 0x01, 0xB3, 0x10, 0x20}});
}

// EWM_dataset leaves out the preamble, the "DICM" mark and the meta header, so a reader must
// recognise the syntax from the elements themselves.
bool WriteFileWithoutMetaHeader(const std::string& path, const SliceSpec& spec) {
  DcmFileFormat file(MakeDataset(spec).get());
  return file
      .saveFile(path.c_str(), EXS_LittleEndianImplicit, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                EWM_dataset)
      .good();
}

// An elliptical body of 40 HU in air of -1000, with a ball of 1000 at the middle of the stack.
// Stored values are 1024 higher: 1064, 24 and 2024, all within the 2047 of a signed 12-bit sample.
std::vector<int32_t> CtLikeSlice(int size, int slice, int slices) {
  std::vector<int32_t> values(static_cast<size_t>(size) * size);
  const double c = (size - 1) / 2.0, middle = (slices - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double ex = (x - c) / (0.45 * size), ey = (y - c) / (0.35 * size);
      // Depth is a share of the stack, as x and y are shares of the width, so the ball scales with
      // all three. In 40 slices of 512 x 512, numbers 14 to 25 cut it.
      const double dx = (x - c) / size, dy = (y - c) / size, dz = (slice - middle) / std::max(1, slices);
      int32_t hu = ex * ex + ey * ey <= 1 ? 40 : -1000;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.15) hu = 1000;  // 12-bit signed: 1023 at most
      values[static_cast<size_t>(y) * size + x] = hu + 1024;
    }
  return values;
}

bool WriteCtLikeSeries(const std::string& folder, const std::string& study_uid, const std::string& series_uid,
                       int slices, int size) {
  std::vector<int> order(slices);
  std::iota(order.begin(), order.end(), 0);
  // The fixed seed gives the same order on each run with the same standard library.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));  // file names in another order than slices
  for (int file = 0; file < slices; ++file) {
    const int slice = order[file];
    SliceSpec spec;
    spec.studyUid = study_uid;
    spec.seriesUid = series_uid;
    // UID, instance number and position follow the slice, while the file name follows the loop
    // counter. The true order can therefore be found only from the contents.
    spec.sopUid = series_uid + "." + std::to_string(slice + 1);
    spec.instanceNumber = std::to_string(slice + 1);
    // Slices lie 2.5 mm apart from -50: slice 3 is at -42.5.
    spec.position = "-80\\-80\\" + std::to_string(-50 + slice * 2.5);
    spec.sliceThickness = "3";  // unlike the 2.5 mm between positions
    spec.columns = spec.rows = static_cast<uint16_t>(size);
    spec.bitsStored = 12;
    spec.isSigned = true;
    spec.rescaleIntercept = "-1024";
    spec.values = CtLikeSlice(size, slice, slices);
    // Files are dealt out to three subfolders in turn, file 4 to part1, so a reader has to search
    // below the given folder.
    const std::string sub = folder + "/part" + std::to_string(file % 3);
    std::filesystem::create_directories(sub);
    // The first failure ends the series, and files already written stay.
    if (!WriteDicomFile(sub + "/" + std::to_string(file) + ".dcm", spec)) return false;
  }
  return true;
}
