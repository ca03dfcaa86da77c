/*
 * Plugs an RLE decoder into DCMTK's codec list, for decompression only. Both decoding paths first
 * read the image's layout from the dataset, then locate the frames among the compressed fragments,
 * and only then decode into the output and put its 16-bit words in machine order. One path decodes
 * all frames into a new array, the other a single frame into the caller's buffer. The codec takes
 * part between RegisterRleDecoder and UnregisterRleDecoder.
 */
#include "volume/RleDecoder.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrlecp.h>
#include <dcmtk/dcmdata/dcswap.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstring>
#include <limits>
#include <vector>

#include "volume/DecodeOnlyCodec.h"
#include "volume/RleFrame.h"

namespace {
// What the decoding reads of the image.
struct Layout {
  RleImageShape shape;
  Sint32 frames = 1;
  size_t FrameBytes() const { return shape.plane * shape.samples * shape.bytes_per_sample; }
};

// False when a needed attribute is missing or the sizes cannot be decoded. The planar
// configuration is required only with more than one sample per pixel.
bool ReadLayout(DcmItem& dataset, Layout& layout) {
  Uint16 rows = 0, columns = 0, samples = 0, bits_allocated = 0, planar = 0;
  if (dataset.findAndGetUint16(DCM_Rows, rows).bad() ||
      dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
      dataset.findAndGetUint16(DCM_SamplesPerPixel, samples).bad() ||
      dataset.findAndGetUint16(DCM_BitsAllocated, bits_allocated).bad() ||
      (samples > 1 && dataset.findAndGetUint16(DCM_PlanarConfiguration, planar).bad()))
    return false;
  // Absent or not above zero: one frame.
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, layout.frames).bad() || layout.frames < 1)
    layout.frames = 1;
  // Widened before the product: two Uint16 values multiply as int, which 65535 x 65535 would
  // overflow.
  layout.shape.plane = static_cast<size_t>(rows) * columns;
  layout.shape.bytes_per_sample = bits_allocated / 8u;
  layout.shape.samples = samples;
  layout.shape.by_plane = planar != 0;
  // Samples must fill whole bytes: 16 bits allocated pass as 2 bytes, 12 are refused.
  return layout.shape.plane > 0 && samples > 0 && bits_allocated >= 8 && bits_allocated % 8 == 0;
}

// One frame's bytes, and the item after its last fragment.
struct FrameBytes {
  // Points into the sequence's own items or into the joined bytes, so both must outlive it.
  const Uint8* data = nullptr;
  size_t length = 0;
  Uint32 next_item = 0;
};

// The frames among the sequence's fragments (the items after the offset table, which is not
// needed: each frame's bytes say where it ends). A frame split over fragments is read from their
// bytes joined, kept in `joined`. False when the frames are not found as DICOM's RLE lays them.
bool FindFrames(DcmPixelSequence& sequence, const Layout& layout, std::vector<Uint8>& joined,
                std::vector<FrameBytes>& frames) {
  std::vector<const Uint8*> data;
  // Fragments of 100, 60 and 80 bytes give 0, 100, 160, 240; fragment j has starts[j + 1] -
  // starts[j] bytes.
  std::vector<size_t> starts(1, 0);  // of each fragment in the joined bytes, then their end
  DcmObject* object = sequence.nextInContainer(nullptr);  // the offset table
  // Steps past the offset table before the first fragment is read; an empty sequence skips the
  // loop and fails the count check below.
  while (object != nullptr && (object = sequence.nextInContainer(object)) != nullptr) {
    auto* item = dynamic_cast<DcmPixelItem*>(object);
    Uint8* bytes = nullptr;
    if (item == nullptr ||
        (item->getLength() > 0 && (item->getUint8Array(bytes).bad() || bytes == nullptr)))
      return false;
    data.push_back(bytes);
    starts.push_back(starts.back() + item->getLength());
  }
  const size_t fragments = data.size();
  const auto count = static_cast<size_t>(layout.frames);
  if (fragments < count) return false;
  if (fragments == count) {  // a fragment per frame, as every encoder writes them
    for (size_t k = 0; k < count; ++k)
      frames.push_back({data[k], starts[k + 1] - starts[k], static_cast<Uint32>(k + 2)});
    return true;
  }
  // Sized once, before pointers into it are handed out; growing it later would leave them
  // dangling.
  joined.resize(starts.back());
  for (size_t j = 0; j < fragments; ++j)
    if (starts[j + 1] > starts[j])
      std::memcpy(joined.data() + starts[j], data[j], starts[j + 1] - starts[j]);
  const Uint8* const end = joined.data() + joined.size();
  size_t first = 0;  // the fragment the frame starts with
  for (size_t k = 0; k < count; ++k) {
    // Each frame starts on a fragment boundary, and that first fragment must hold the whole RLE
    // header.
    if (first == fragments || starts[first + 1] - starts[first] < kRleHeaderBytes) return false;
    const Uint8* frame = joined.data() + starts[first];
    const Uint8* runs_end = RleLastSegmentEnd(frame, end, layout.shape.plane);
    if (runs_end == nullptr) return false;
    // With starts 0, 100, 160, 240 and runs ending at byte 150, the frame takes fragments 0 and 1:
    // 160 bytes, next item 3, and the next frame starts with fragment 2.
    size_t last = first;  // the fragment the runs end in
    while (starts[last + 1] < static_cast<size_t>(runs_end - joined.data())) ++last;
    frames.push_back({frame, starts[last + 1] - starts[first], static_cast<Uint32>(last + 2)});
    first = last + 1;
  }
  return first == fragments;  // no fragment past the last frame
}

class RleCodec : public DecodeOnlyCodec {
 public:
  OFCondition decode(const DcmRepresentationParameter*, DcmPixelSequence* sequence,
                     DcmPolymorphOBOW& uncompressed, const DcmCodecParameter*,
                     const DcmStack& stack, OFBool& remove_old_representation) const override {
    DcmItem* dataset = DatasetOf(stack);
    Layout layout;
    std::vector<Uint8> joined;
    std::vector<FrameBytes> frames;
    if (sequence == nullptr || dataset == nullptr || !ReadLayout(*dataset, layout) ||
        !FindFrames(*sequence, layout, joined, frames))
      return EC_CannotChangeRepresentation;
    // FindFrames succeeds only with at least one frame, so the division below is never by zero. It
    // shows whether the product wrapped, and the limit of one below the Uint32 maximum leaves room
    // for a padding byte.
    const size_t frame_bytes = layout.FrameBytes();
    const size_t total = frame_bytes * frames.size();
    if (total / frames.size() != frame_bytes || total > std::numeric_limits<Uint32>::max() - 1)
      return EC_CannotChangeRepresentation;
    Uint16* words = nullptr;
    const OFCondition made =
        uncompressed.createUint16Array(static_cast<Uint32>((total + 1) / 2), words);
    if (made.bad()) return made;
    auto* out = reinterpret_cast<Uint8*>(words);
    // The array is made of words: 5 bytes take 3 words, and the sixth byte is set to zero. Frames
    // themselves are packed without padding between them.
    if (total % 2 != 0) out[total] = 0;
    for (size_t k = 0; k < frames.size(); ++k)
      if (!DecodeRleFrame(frames[k].data, frames[k].length, layout.shape, out + k * frame_bytes))
        return EC_CannotChangeRepresentation;
    // The samples' bytes were written little-endian: the words in this machine's order.
    swapIfNecessary(gLocalByteOrder, EBO_LittleEndian, words,
                    static_cast<Uint32>(total + total % 2), sizeof(Uint16));
    // The compressed data stays, as the library's decoder keeps it.
    remove_old_representation = OFFalse;
    return EC_Normal;
  }

  // Locates all the frames even for one, since where a split frame starts depends on those before
  // it. The checks run in order: the index is tested only once the frames are known, and the
  // buffer's size before anything is written. The incoming start_fragment is not used.
  OFCondition decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence* sequence,
                          const DcmCodecParameter*, DcmItem* dataset, Uint32 frame,
                          Uint32& start_fragment, void* buffer, Uint32 buffer_size,
                          OFString& colour_model) const override {
    Layout layout;
    std::vector<Uint8> joined;
    std::vector<FrameBytes> frames;
    if (sequence == nullptr || dataset == nullptr || buffer == nullptr ||
        !ReadLayout(*dataset, layout) || !FindFrames(*sequence, layout, joined, frames) ||
        frame >= frames.size() || buffer_size < layout.FrameBytes() ||
        !DecodeRleFrame(frames[frame].data, frames[frame].length, layout.shape,
                        static_cast<Uint8*>(buffer)))
      return EC_CannotChangeRepresentation;
    // Rounded down to whole words, as the buffer may end with the frame: of 5 bytes, 4 are swapped
    // and the last stays in place.
    swapIfNecessary(gLocalByteOrder, EBO_LittleEndian, buffer,
                    static_cast<Uint32>(layout.FrameBytes() & ~size_t{1}), sizeof(Uint16));
    start_fragment = frames[frame].next_item;
    // A missing photometric interpretation makes the call fail although the buffer is already
    // filled.
    return dataset->findAndGetOFString(DCM_PhotometricInterpretation, colour_model);
  }

  // Accepts RLE to an uncompressed syntax only, so the codec is not chosen for compressing.
  OFBool canChangeCoding(const E_TransferSyntax from, const E_TransferSyntax to) const override {
    return from == EXS_RLELossless && DcmXfer(to).isNotEncapsulated();
  }

  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                              const DcmCodecParameter*, DcmItem* dataset,
                                              OFString& colour_model) const override {
    if (dataset == nullptr) return EC_IllegalCall;
    // RLE leaves the colour model as it is, so the dataset's own value is the answer.
    return dataset->findAndGetOFString(DCM_PhotometricInterpretation, colour_model);
  }
};

// DCMTK's list keeps pointers to these two, so they must exist for as long as the codec is
// registered.
RleCodec g_codec;
const DcmRLECodecParameter g_parameter;
}  // namespace

void RegisterRleDecoder() { DcmCodecList::registerCodec(&g_codec, nullptr, &g_parameter); }

// The codec is found by its address, so this must be the same object that was registered.
void UnregisterRleDecoder() { DcmCodecList::deregisterCodec(&g_codec); }
