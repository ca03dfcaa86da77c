#include "volume/FrameByFrameDecoder.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmjpls/djcodecd.h>
#include <dcmtk/dcmjpls/djcparam.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "volume/DecodeOnlyCodec.h"

namespace {
// One item of a pixel sequence: the offset table (the first) or a fragment.
struct Fragment {
  const Uint8* data = nullptr;
  Uint32 length = 0;
};

// The sequence's items in order, listed in one walk; false when one cannot be read.
bool ListItems(DcmPixelSequence& sequence, std::vector<Fragment>& items) {
  for (DcmObject* object = sequence.nextInContainer(nullptr); object != nullptr;
       object = sequence.nextInContainer(object)) {
    auto* item = dynamic_cast<DcmPixelItem*>(object);
    if (item == nullptr) return false;
    Fragment fragment;
    fragment.length = item->getLength();
    Uint8* data = nullptr;
    if (fragment.length > 0 && (item->getUint8Array(data).bad() || data == nullptr)) return false;
    fragment.data = data;
    items.push_back(fragment);
  }
  return !items.empty();
}

// What the decoders read of the image.
struct Layout {
  Uint16 rows = 0, columns = 0, samples = 0, bits_allocated = 0, bits_stored = 0;
  Sint32 frames = 1;
  bool has_high_bit = false;
  // The per-frame decoders name the frame's colour model and fail without one; the whole-image
  // decoders never ask for it.
  bool has_colour_model = false;
};

bool ReadLayout(DcmItem& dataset, Layout& layout) {
  if (dataset.findAndGetUint16(DCM_Rows, layout.rows).bad() ||
      dataset.findAndGetUint16(DCM_Columns, layout.columns).bad() ||
      dataset.findAndGetUint16(DCM_SamplesPerPixel, layout.samples).bad() ||
      dataset.findAndGetUint16(DCM_BitsAllocated, layout.bits_allocated).bad())
    return false;
  dataset.findAndGetUint16(DCM_BitsStored, layout.bits_stored);
  Uint16 high_bit = 0;
  layout.has_high_bit = dataset.findAndGetUint16(DCM_HighBit, high_bit).good();
  // Absent or not above zero: one frame, as the library's decoders take it.
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, layout.frames).bad() || layout.frames < 1) layout.frames = 1;
  OFString colour_model;
  layout.has_colour_model = dataset.findAndGetOFString(DCM_PhotometricInterpretation, colour_model).good();
  return layout.rows > 0 && layout.columns > 0 && layout.samples > 0;
}

Uint32 LittleEndian32(const Uint8* p) {
  return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16 |
         static_cast<Uint32>(p[3]) << 24;
}

// How one codec finds its frames among the items, and how large a decoded frame is; the rest of
// the work is the library decoder's.
class FrameRule {
 public:
  virtual ~FrameRule() = default;
  // How many of the stated frames the library's decoder takes from a sequence of `items` items
  // (one at least); 0 when this rule cannot find them.
  virtual Sint32 FramesTaken(Sint32 stated, size_t items) const = 0;
  // The item each frame starts at, then the item after the last frame's (starts.size() is
  // frames + 1); false when the frames cannot be found as the library's decoder finds them.
  // One fragment per frame when there are as many, as both decoders take them.
  bool FrameStarts(const std::vector<Fragment>& items, const Layout& layout, std::vector<size_t>& starts) const {
    if (items.size() != static_cast<size_t>(layout.frames) + 1) return SeveralFragmentFrames(items, layout, starts);
    starts.clear();
    for (size_t k = 1; k <= items.size(); ++k) starts.push_back(k);
    return true;
  }
  // Bytes of one decoded frame; 0 when the library's decoder does not decode such an image.
  virtual size_t FrameBytes(const Layout& layout) const = 0;

 private:
  // FrameStarts for a sequence holding more fragments than one per frame.
  virtual bool SeveralFragmentFrames(const std::vector<Fragment>& items, const Layout& layout,
                                     std::vector<size_t>& starts) const = 0;
};

size_t Pixels(const Layout& layout) {
  return static_cast<size_t>(layout.rows) * layout.columns * layout.samples;
}

// The library's JPEG-LS decoder: the next frame starts after the fragment the offset table points
// past, or else at the next fragment that opens with a JPEG-LS start of image; the last frame
// takes every fragment left.
class JpegLsFrames : public FrameRule {
 public:
  Sint32 FramesTaken(Sint32 stated, size_t items) const override {
    return static_cast<size_t>(stated) < items ? stated : 0;
  }

  size_t FrameBytes(const Layout& layout) const override {
    // The whole-image decoder asks for a high bit too; the per-frame one does not.
    if (layout.bits_stored < 1 || layout.bits_stored > 16 || !layout.has_high_bit) return 0;
    const size_t bytes = layout.bits_stored > 8 || layout.bits_allocated > 8 ? 2 : 1;
    return bytes * Pixels(layout);
  }

 private:
  bool SeveralFragmentFrames(const std::vector<Fragment>& items, const Layout& layout,
                             std::vector<size_t>& starts) const override {
    const size_t count = items.size();
    const auto frames = static_cast<size_t>(layout.frames);
    starts.assign(1, 1);
    // ends[j]: the offset table's count of bytes up to the end of item j (each item's header is 8).
    std::vector<uint64_t> ends(count, 0);
    for (size_t j = 1; j < count; ++j) ends[j] = ends[j - 1] + items[j].length + 8;
    const bool table = items[0].length == frames * 4;
    for (size_t frame = 0; frame + 1 < frames; ++frame) {
      const size_t first = starts.back();
      size_t next = 0;
      if (table) {
        const Uint32 offset = LittleEndian32(items[0].data + 4 * (frame + 1));
        const auto at = std::lower_bound(ends.begin() + 1, ends.end(), offset);
        const size_t after = static_cast<size_t>(at - ends.begin()) + 1;
        if (at != ends.end() && *at == offset && after > first) next = after;
      }
      for (size_t j = first + 1; next == 0 && j < count; ++j) {
        if (items[j].length <= 3) return false;  // the library's search stops there
        if (StartsImage(items[j].data)) next = j;
      }
      if (next == 0 || next >= count) return false;
      starts.push_back(next);
    }
    starts.push_back(count);
    return true;
  }

  // A start of image followed by a frame header, a comment or an application segment.
  static bool StartsImage(const Uint8* p) {
    return p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF && (p[3] == 0xF7 || p[3] == 0xFE || (p[3] & 0xF0) == 0xE0);
  }
};

// A frame's bytes as one fragment after an empty offset table: the library's decoders take such
// a sequence as a single frame. `joined` is that fragment.
std::unique_ptr<DcmPixelSequence> SingleFrameSequence(const std::vector<Fragment>& items, size_t first, size_t end,
                                                      Fragment& joined) {
  size_t length = 0;
  for (size_t j = first; j < end; ++j) length += items[j].length;
  if (length > std::numeric_limits<Uint32>::max() - 1) return nullptr;
  auto sequence = std::make_unique<DcmPixelSequence>(DCM_PixelSequenceTag);
  auto fragment = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
  Uint8* out = nullptr;
  if (length > 0 && (fragment->createUint8Array(static_cast<Uint32>(length), out).bad() || out == nullptr))
    return nullptr;
  for (size_t j = first; j < end; ++j) {
    if (items[j].length > 0) std::memcpy(out, items[j].data, items[j].length);
    out += items[j].length;
  }
  joined.length = static_cast<Uint32>(length);
  joined.data = out - length;
  if (sequence->insert(new DcmPixelItem(DCM_PixelItemTag)).bad() || sequence->insert(fragment.release()).bad())
    return nullptr;
  return sequence;
}

// The library's decoder for one syntax, called a frame at a time.
class FrameByFrameCodec : public DecodeOnlyCodec {
 public:
  FrameByFrameCodec(const DcmCodec& library, const DcmCodecParameter& parameter, const FrameRule& rule)
      : library_(library), parameter_(parameter), rule_(rule) {}

  OFCondition decode(const DcmRepresentationParameter* from, DcmPixelSequence* sequence,
                     DcmPolymorphOBOW& uncompressed, const DcmCodecParameter*, const DcmStack& stack,
                     OFBool& remove_old_representation) const override {
    const auto library_decode = [&] {
      return library_.decode(from, sequence, uncompressed, &parameter_, stack, remove_old_representation);
    };
    DcmItem* dataset = DatasetOf(stack);
    Layout layout;
    std::vector<Fragment> items;
    std::vector<size_t> starts;
    // Without a colour model, which the per-frame decoder asks for, the whole-image one decodes.
    if (!FindFrames(sequence, dataset, layout, items, starts) || !layout.has_colour_model) return library_decode();
    const size_t frame_bytes = rule_.FrameBytes(layout);
    Uint16* words = nullptr;
    const size_t total = frame_bytes * static_cast<size_t>(layout.frames);
    const OFCondition made = uncompressed.createUint16Array(static_cast<Uint32>((total + 1) / 2), words);
    if (made.bad()) return made;
    auto* out = reinterpret_cast<Uint8*>(words);
    for (size_t frame = 0; frame + 1 < starts.size(); ++frame) {
      Fragment joined;
      const std::unique_ptr<DcmPixelSequence> single =
          SingleFrameSequence(items, starts[frame], starts[frame + 1], joined);
      if (!single) return EC_MemoryExhausted;
      Uint32 start_fragment = 1;
      OFString colour_model;
      const OFCondition decoded =
          library_.decodeFrame(from, single.get(), &parameter_, dataset, 0, start_fragment,
                               out + frame * frame_bytes, static_cast<Uint32>(frame_bytes), colour_model);
      if (decoded.bad()) return decoded;
    }
    // As the library's decoder: the decoded data replaces the compressed (a colour image may change
    // its planar configuration).
    remove_old_representation = OFTrue;
    return EC_Normal;
  }

  OFCondition decodeFrame(const DcmRepresentationParameter* from, DcmPixelSequence* sequence,
                          const DcmCodecParameter*, DcmItem* dataset, Uint32 frame, Uint32& start_fragment,
                          void* buffer, Uint32 buffer_size, OFString& colour_model) const override {
    return library_.decodeFrame(from, sequence, &parameter_, dataset, frame, start_fragment, buffer, buffer_size,
                                colour_model);
  }

  OFBool canChangeCoding(const E_TransferSyntax from, const E_TransferSyntax to) const override {
    return library_.canChangeCoding(from, to);
  }

  const DcmCodecParameter& Parameter() const { return parameter_; }

  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* from, DcmPixelSequence* sequence,
                                              const DcmCodecParameter*, DcmItem* dataset,
                                              OFString& colour_model) const override {
    return library_.determineDecompressedColorModel(from, sequence, &parameter_, dataset, colour_model);
  }

 private:
  // The image's layout and the item each frame starts at (FrameRule::FrameStarts), as the library's
  // decoder takes them; false when they cannot be found or the frames cannot be decoded here.
  bool FindFrames(DcmPixelSequence* sequence, DcmItem* dataset, Layout& layout, std::vector<Fragment>& items,
                  std::vector<size_t>& starts) const {
    if (sequence == nullptr || dataset == nullptr || !ReadLayout(*dataset, layout) || !ListItems(*sequence, items))
      return false;
    layout.frames = rule_.FramesTaken(layout.frames, items.size());
    const size_t frame_bytes = rule_.FrameBytes(layout);
    return layout.frames > 0 && frame_bytes > 0 &&
           frame_bytes * static_cast<size_t>(layout.frames) <= std::numeric_limits<Uint32>::max() - 1 &&
           rule_.FrameStarts(items, layout, starts);
  }

  const DcmCodec& library_;
  const DcmCodecParameter& parameter_;
  const FrameRule& rule_;
};

// The library's decoders with the parameters its registration gives them.
const DJLSLosslessDecoder g_jpeg_ls_lossless;
const DJLSNearLosslessDecoder g_jpeg_ls_near_lossless;
const DJLSCodecParameter g_jpeg_ls_parameter;
const JpegLsFrames g_jpeg_ls_frames;

FrameByFrameCodec g_codecs[] = {
    {g_jpeg_ls_lossless, g_jpeg_ls_parameter, g_jpeg_ls_frames},
    {g_jpeg_ls_near_lossless, g_jpeg_ls_parameter, g_jpeg_ls_frames},
};
}  // namespace

void RegisterFrameByFrameDecoders() {
  for (FrameByFrameCodec& codec : g_codecs) DcmCodecList::registerCodec(&codec, nullptr, &codec.Parameter());
}

void UnregisterFrameByFrameDecoders() {
  for (FrameByFrameCodec& codec : g_codecs) DcmCodecList::deregisterCodec(&codec);
}
