#include "volume/Jpeg2000Decoder.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <openjpeg-2.5/openjpeg.h>  // by its folder: ITK ships an older header of that name

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "volume/DecodeOnlyCodec.h"
#include "volume/SingleFrameFragments.h"

namespace {
// What the codec needs to know of the image, read from the dataset that holds the pixel data.
struct ImageLayout {
  Uint16 rows = 0, columns = 0, samples = 1, bits_allocated = 0, pixel_representation = 0;
  Sint32 frames = 1;
  size_t FrameBytes() const {
    return static_cast<size_t>(rows) * columns * samples * (bits_allocated / 8u);
  }
};

bool ReadLayout(DcmItem& dataset, ImageLayout& layout) {
  if (dataset.findAndGetUint16(DCM_Rows, layout.rows).bad() ||
      dataset.findAndGetUint16(DCM_Columns, layout.columns).bad() ||
      dataset.findAndGetUint16(DCM_BitsAllocated, layout.bits_allocated).bad())
    return false;
  dataset.findAndGetUint16(DCM_SamplesPerPixel, layout.samples);
  dataset.findAndGetUint16(DCM_PixelRepresentation, layout.pixel_representation);
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, layout.frames).bad() || layout.frames < 1) layout.frames = 1;
  return layout.rows > 0 && layout.columns > 0 && (layout.samples == 1 || layout.samples == 3) &&
         (layout.bits_allocated == 8 || layout.bits_allocated == 16);
}

// The image size in the codestream's SIZ segment (right after its SOC marker; in a JP2 file, at
// the start of the codestream box) equals the dataset's. OpenJPEG's header reader sets up every
// tile before we could look at the size, so a damaged width would cost memory in proportion.
bool SizeSegmentMatches(const std::vector<Uint8>& bytes, const ImageLayout& layout) {
  static const Uint8 kStart[] = {0xFF, 0x4F, 0xFF, 0x51};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(kStart), std::end(kStart));
  const size_t offset = static_cast<size_t>(at - bytes.begin());
  constexpr size_t kFieldsEnd = 4 + 2 + 2 + 4 * 8 + 2;  // markers, length, Rsiz, 8 sizes, Csiz
  if (at == bytes.end() || bytes.size() - offset < kFieldsEnd) return false;
  auto big_endian32 = [&](size_t field_at) {
    const Uint8* p = bytes.data() + offset + field_at;
    return static_cast<Uint32>(p[0]) << 24 | static_cast<Uint32>(p[1]) << 16 |
           static_cast<Uint32>(p[2]) << 8 | p[3];
  };
  const Uint32 width_end = big_endian32(8), height_end = big_endian32(12);
  const Uint32 x_offset = big_endian32(16), y_offset = big_endian32(20);
  const Uint16 components = static_cast<Uint16>(bytes[offset + 40] << 8 | bytes[offset + 41]);
  return width_end > x_offset && height_end > y_offset && width_end - x_offset == layout.columns &&
         height_end - y_offset == layout.rows && components == layout.samples;
}

// OpenJPEG reads the codestream from memory through these.
struct MemoryReader {
  const Uint8* data;
  size_t size;
  size_t at;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto& reader = *static_cast<MemoryReader*>(user);
  if (reader.at >= reader.size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, reader.size - reader.at);
  std::memcpy(buffer, reader.data + reader.at, n);
  reader.at += n;
  return n;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto& reader = *static_cast<MemoryReader*>(user);
  const OPJ_OFF_T left = static_cast<OPJ_OFF_T>(reader.size - reader.at);
  const OPJ_OFF_T n = std::max<OPJ_OFF_T>(-static_cast<OPJ_OFF_T>(reader.at), std::min(count, left));
  reader.at = static_cast<size_t>(static_cast<OPJ_OFF_T>(reader.at) + n);
  return n;
}

OPJ_BOOL SeekTo(OPJ_OFF_T position, void* user) {
  auto& reader = *static_cast<MemoryReader*>(user);
  if (position < 0 || static_cast<size_t>(position) > reader.size) return OPJ_FALSE;
  reader.at = static_cast<size_t>(position);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}  // OpenJPEG's messages: the refusal says what matters

// OpenJPEG's errors: one that names memory, an allocation or the system's limits ("Not enough
// memory ...", "Cannot allocate Tier 1 handle", "Size of tile data exceeds system limits", said
// when the tile's buffer cannot be had) tells a shortage of memory from a damaged codestream. The
// codestream's size was checked against the dataset's, so no size reaches those limits otherwise.
void NoteMemoryShortage(const char* message, void* short_of_memory) {
  for (const char* shortage : {"memory", "alloc", "system limits"})
    if (std::strstr(message, shortage) != nullptr) *static_cast<bool*>(short_of_memory) = true;
}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// Decodes one codestream (raw or in a JP2 box) into the frame destination() gives (interleaved
// samples, in the byte layout of uncompressed pixel data of this machine), asked for only once
// the codestream's header has shown the image's size and kind. False when it is no such
// codestream or destination() gives nothing; short_of_memory is set when memory ran out.
bool DecodeCodestream(const std::vector<Uint8>& bytes, const ImageLayout& layout,
                      const std::function<Uint8*()>& destination, bool& short_of_memory) {
  if (bytes.size() < 4 || !SizeSegmentMatches(bytes, layout)) return false;
  const bool jp2_box = bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0x00 && bytes[3] == 0x0C;
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2_box ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  short_of_memory = !codec;
  if (!codec) return false;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), NoteMemoryShortage, &short_of_memory);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return false;

  MemoryReader reader{bytes.data(), bytes.size(), 0};
  // The codestream is in memory already: a read buffer of its own size is enough.
  const size_t chunk = std::min<size_t>(OPJ_J2K_STREAM_CHUNK_SIZE, bytes.size());
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(chunk, OPJ_TRUE));
  short_of_memory = !stream;
  if (!stream) return false;
  opj_stream_set_user_data(stream.get(), &reader, nullptr);
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), ReadBytes);
  opj_stream_set_skip_function(stream.get(), SkipBytes);
  opj_stream_set_seek_function(stream.get(), SeekTo);

  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) return false;
  std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
  // The size is checked before decoding, so a damaged header cannot make the decoder work on a
  // picture far larger than the dataset says.
  if (image->numcomps != layout.samples || image->x1 - image->x0 != layout.columns ||
      image->y1 - image->y0 != layout.rows)
    return false;
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return false;

  const size_t pixels = static_cast<size_t>(layout.rows) * layout.columns;
  Uint8* out = destination();
  if (out == nullptr) return false;
  for (Uint32 c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& component = image->comps[c];
    if (component.data == nullptr || component.w != layout.columns || component.h != layout.rows ||
        component.prec == 0 || component.prec > layout.bits_allocated)
      return false;
  }
  for (size_t p = 0; p < pixels; ++p)
    for (Uint32 c = 0; c < image->numcomps; ++c) {
      const OPJ_INT32 value = image->comps[c].data[p];
      const size_t at = p * layout.samples + c;
      if (layout.bits_allocated == 8) {
        out[at] = static_cast<Uint8>(value);
      } else {
        const Uint16 word = static_cast<Uint16>(value);  // two's complement when signed
        std::memcpy(out + at * 2, &word, sizeof word);
      }
    }
  return true;
}

// A codestream ends with its EOC marker (FF D9), perhaps followed by one byte of padding.
bool EndsCodestream(const std::vector<Uint8>& bytes) {
  size_t end = bytes.size();
  if (end > 0 && bytes[end - 1] == 0x00) --end;
  return end >= 2 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9;
}

// The codestream of one frame: the fragments after `last` until one ends it (a frame may span
// several). `last` is left on the last fragment taken and `taken` counts them. The fragments are
// walked one after the other: the sequence finds one by its number from its first item on, which
// would make the time grow with the square of their count.
bool FrameCodestream(DcmPixelSequence& sequence, DcmObject*& last, Uint32& taken, std::vector<Uint8>& bytes) {
  bytes.clear();
  taken = 0;
  for (DcmObject* next = sequence.nextInContainer(last); next != nullptr; next = sequence.nextInContainer(last)) {
    last = next;
    ++taken;
    if (!AppendFragmentBytes(*next, bytes)) return false;
    if (EndsCodestream(bytes)) break;
  }
  return !bytes.empty();
}

std::string ColourModelAfterDecoding(DcmItem& dataset, const ImageLayout& layout) {
  if (layout.samples == 3) return "RGB";  // OpenJPEG undoes the component transform
  OFString photometric;
  dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
  return photometric.c_str();
}

class DummyRepresentationParameter : public DcmRepresentationParameter {
 public:
  DcmRepresentationParameter* clone() const override { return new DummyRepresentationParameter(*this); }
  const char* className() const override { return "Jpeg2000RepresentationParameter"; }
  OFBool operator==(const DcmRepresentationParameter& other) const override {
    return std::strcmp(other.className(), className()) == 0;
  }
};

class DummyCodecParameter : public DcmCodecParameter {
 public:
  DcmCodecParameter* clone() const override { return new DummyCodecParameter(*this); }
  const char* className() const override { return "Jpeg2000CodecParameter"; }
};

class Jpeg2000Codec : public DecodeOnlyCodec {
 public:
  OFCondition decode(const DcmRepresentationParameter*, DcmPixelSequence* sequence,
                     DcmPolymorphOBOW& uncompressed, const DcmCodecParameter*, const DcmStack& object_stack,
                     OFBool& remove_old_representation) const override {
    DcmItem* dataset = DatasetOf(object_stack);
    ImageLayout layout;
    if (sequence == nullptr || dataset == nullptr || !ReadLayout(*dataset, layout)) return EC_IllegalCall;
    const size_t frame_bytes = layout.FrameBytes();
    const size_t total = frame_bytes * static_cast<size_t>(layout.frames);
    if (total > std::numeric_limits<Uint32>::max() - 1) return EC_IllegalCall;
    const size_t stored = total + (total & 1);  // pixel data has an even length
    // The output is made once the first frame's header has matched the dataset, so that a
    // damaged dataset cannot make it allocate for a picture that is not there.
    Uint8* out = nullptr;
    bool short_of_memory = false;
    const auto make_output = [&]() -> Uint8* {
      OFCondition made = EC_Normal;
      if (layout.bits_allocated == 8) {
        made = uncompressed.createUint8Array(static_cast<Uint32>(stored), out);
      } else {
        Uint16* words = nullptr;
        made = uncompressed.createUint16Array(static_cast<Uint32>(stored / 2), words);
        out = reinterpret_cast<Uint8*>(words);
      }
      if (made.bad()) out = nullptr;
      if (made == EC_MemoryExhausted) short_of_memory = true;
      if (out != nullptr) std::memset(out, 0, stored);
      return out;
    };
    std::vector<Uint8> bytes;
    DcmObject* last = sequence->nextInContainer(nullptr);  // the offset table
    for (Sint32 frame = 0; frame < layout.frames; ++frame) {
      Uint32 taken = 0;
      const size_t at = static_cast<size_t>(frame) * frame_bytes;
      if (last == nullptr || !FrameCodestream(*sequence, last, taken, bytes) ||
          !DecodeCodestream(
              bytes, layout,
              [&]() -> Uint8* {
                if (out == nullptr) make_output();
                return out != nullptr ? out + at : nullptr;
              },
              short_of_memory))
        return short_of_memory ? EC_MemoryExhausted : EC_CannotChangeRepresentation;
    }
    if (layout.samples == 3) {
      dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
      dataset->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    }
    remove_old_representation = OFFalse;
    return EC_Normal;
  }

  OFCondition decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence* sequence, const DcmCodecParameter*,
                          DcmItem* dataset, Uint32 frame, Uint32& start_fragment, void* buffer, Uint32 buffer_size,
                          OFString& colour_model) const override {
    ImageLayout layout;
    if (sequence == nullptr || dataset == nullptr || buffer == nullptr || !ReadLayout(*dataset, layout))
      return EC_IllegalCall;
    if (frame >= static_cast<Uint32>(layout.frames) || buffer_size < layout.FrameBytes()) return EC_IllegalCall;
    if (start_fragment == 0 &&
        determineStartFragment(frame, layout.frames, sequence, start_fragment).bad())
      return EC_CannotChangeRepresentation;
    std::vector<Uint8> bytes;
    DcmPixelItem* before = nullptr;  // the item before the frame's first fragment
    Uint32 taken = 0;
    bool short_of_memory = false;
    if (sequence->getItem(before, start_fragment - 1).bad() || before == nullptr) return EC_CannotChangeRepresentation;
    DcmObject* last = before;
    if (!FrameCodestream(*sequence, last, taken, bytes) ||
        !DecodeCodestream(
            bytes, layout, [buffer] { return static_cast<Uint8*>(buffer); }, short_of_memory))
      return short_of_memory ? EC_MemoryExhausted : EC_CannotChangeRepresentation;
    start_fragment += taken;
    colour_model = ColourModelAfterDecoding(*dataset, layout).c_str();
    return EC_Normal;
  }

  OFBool canChangeCoding(const E_TransferSyntax from, const E_TransferSyntax to) const override {
    const bool jpeg2000 = from == EXS_JPEG2000LosslessOnly || from == EXS_JPEG2000;
    return jpeg2000 && DcmXfer(to).isNotEncapsulated();
  }

  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                              const DcmCodecParameter*, DcmItem* dataset,
                                              OFString& colour_model) const override {
    ImageLayout layout;
    if (dataset == nullptr || !ReadLayout(*dataset, layout)) return EC_IllegalCall;
    colour_model = ColourModelAfterDecoding(*dataset, layout).c_str();
    return EC_Normal;
  }
};
}  // namespace

namespace {
Jpeg2000Codec g_codec;
DummyRepresentationParameter g_representation;
DummyCodecParameter g_parameter;
}  // namespace

void RegisterJpeg2000Decoder() { DcmCodecList::registerCodec(&g_codec, &g_representation, &g_parameter); }

void UnregisterJpeg2000Decoder() { DcmCodecList::deregisterCodec(&g_codec); }
