#include "core/DicomFileStructure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <zlib.h>

#include "core/ProgramSettings.h"
#include "core/VolumeLimits.h"

namespace {
constexpr uint64_t kPreamble = 128;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
constexpr uint32_t kPixelData = 0x7FE00010;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000, kItemEnd = 0xE00D, kSequenceEnd = 0xE0DD;
constexpr uint32_t kWindowBytes = 1u << 16;
constexpr uint32_t kPieceBytes = 1u << 20;

// The bytes a walk reads: a file, or a data set inflated from one. A walk goes forward: every
// read is at or after the one before, and skipped bytes are never read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes known so far (a stream's whole length once it has ended), for messages.
  virtual uint64_t Size() const = 0;
  // Copies count bytes at offset; false when they are not all there.
  virtual bool Read(uint64_t offset, uint32_t count, unsigned char* out) = 0;
  virtual bool HasByteAt(uint64_t offset) = 0;
  // Whether the bytes up to end are there, to be skipped: none before end is read again.
  virtual bool SkipTo(uint64_t end) = 0;
  // Whether a container (its contents walked) may end at end: sure for a file; for a stream, a
  // container it cannot fill shows as bytes missing inside it.
  virtual bool CanHold(uint64_t end) = 0;
};

// Reads small pieces at any offset through one buffered window, so that walking many short
// elements costs few system calls.
class FileWindow : public ByteSource {
 public:
  explicit FileWindow(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      size_ = static_cast<uint64_t>(in_.tellg());
    }
  }
  bool Open() const { return static_cast<bool>(in_); }
  uint64_t Size() const override { return size_; }
  bool HasByteAt(uint64_t offset) override { return offset < size_; }
  bool SkipTo(uint64_t end) override { return end <= size_; }
  bool CanHold(uint64_t end) override { return end <= size_; }
  bool Read(uint64_t offset, uint32_t count, unsigned char* out) override {
    if (offset + count > size_) return false;
    if (offset < start_ || offset + count > start_ + bytes_.size()) {
      start_ = offset;
      bytes_.resize(static_cast<size_t>(std::min<uint64_t>(kWindowBytes, size_ - offset)));
      in_.clear();
      in_.seekg(static_cast<std::streamoff>(offset));
      in_.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
      if (static_cast<size_t>(in_.gcount()) != bytes_.size()) {
        bytes_.clear();
        return false;
      }
    }
    std::memcpy(out, bytes_.data() + (offset - start_), count);
    return true;
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
  uint64_t start_ = 0;
  std::vector<unsigned char> bytes_;
};

struct Encoding {
  bool explicit_vr = true;
  bool little = true;
};

uint16_t Get16(const unsigned char* at, bool little) {
  return little ? static_cast<uint16_t>(at[0] | at[1] << 8) : static_cast<uint16_t>(at[0] << 8 | at[1]);
}
uint32_t Get32(const unsigned char* at, bool little) {
  const uint32_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
  return little ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b0 << 24 | b1 << 16 | b2 << 8 | b3;
}

// Whether the explicit header of a value of this type carries two reserved bytes and a 4-byte
// length. As the library reads them: the standard short types and anything that is not two
// capital letters take a 2-byte length, every other pair of capitals a 4-byte one.
bool HasLongLength(const unsigned char* vr) {
  static const char* const kShort[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                                       "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
  if (vr[0] < 'A' || vr[0] > 'Z' || vr[1] < 'A' || vr[1] > 'Z') return false;
  for (const char* type : kShort)
    if (vr[0] == type[0] && vr[1] == type[1]) return false;
  return true;
}

std::string Tag(uint16_t group, uint16_t element) {
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", group, element);
  return text;
}

std::string Damaged(const std::string& what) { return "damaged DICOM file (" + what + ")"; }

// The library's own guess at a data set's encoding from its first six bytes (tag and value
// type), which it makes when the meta header names no transfer syntax it knows.
class EncodingGuess : public DcmDataset {
 public:
  using DcmItem::checkTransferSyntax;
};
E_TransferSyntax GuessedTransferSyntax(const unsigned char (&first)[6]) {
  DcmInputBufferStream stream;
  stream.setBuffer(first, sizeof first);
  stream.setEos();
  return EncodingGuess().checkTransferSyntax(stream);
}

// The deflated data set is inflated at most to the size limit of one received object.
constexpr uint64_t kMaxInflatedDataSetBytes =
    static_cast<uint64_t>(settings::kDicomMaxObjectMB.defaultInteger) << 20;
// A deflated data set cannot leave its long values in the file as a plain one does: the library
// reads each into memory. Its values other than the pixel data may hold this much together (far
// more than the headers, overlays and private blocks of a real object), and so may whatever
// follows the pixel data; a value past the bound is refused at its header, uninflated.
constexpr uint64_t kMaxDeflatedValueBytes = uint64_t{64} << 20;
const char* const kCutShort = "the file is cut short";

// One open sequence or item: where it ends (defined length) or that a delimiter ends it.
struct Container {
  bool sequence = false;
  uint64_t end = 0;
  bool undefined = false;
  Encoding encoding;
  bool fragments = false;  // items that are values (compressed pixel data), not nested data sets
  // For a data set or item: the tags of its elements filed so far, in ascending order.
  std::vector<uint32_t> tags;
};

// A deflated data set (raw deflate, as the library reads it) inflated as a walk reads it, in one
// pass forward: only the bytes from the last read on are kept, skipped ones are never kept.
// Inflating stops at the bound, at the inflater's error and where the file ends; Problem() then
// says why the data set is refused. The inflater alone knows where the data set ends: a stream
// that breaks off (a file cut short, or cut and padded with zeros, which inflate to noise) is
// "the file is cut short", as a plain file cut short is.
class InflatedDataSet : public ByteSource {
 public:
  InflatedDataSet(const std::string& path, uint64_t compressed_at) : in_(path, std::ios::binary) {
    in_.seekg(static_cast<std::streamoff>(compressed_at));
    ended_ = inflateInit2(&stream_, -MAX_WBITS) != Z_OK;
    if (ended_) problem_ = Damaged("the deflated data set cannot be inflated");
  }
  ~InflatedDataSet() override { inflateEnd(&stream_); }
  InflatedDataSet(const InflatedDataSet&) = delete;
  InflatedDataSet& operator=(const InflatedDataSet&) = delete;

  const std::string& Problem() const { return problem_; }
  uint64_t Size() const override { return end_; }

  bool Read(uint64_t offset, uint32_t count, unsigned char* out) override {
    if (offset < start_ || !InflateTo(offset + count)) return false;
    // Bytes before this read are never asked for again: let go of them once they are half.
    if (offset - start_ > bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset - start_));
      start_ = offset;
    }
    std::memcpy(out, bytes_.data() + (offset - start_), count);
    return true;
  }
  bool HasByteAt(uint64_t offset) override { return InflateTo(offset + 1); }
  bool SkipTo(uint64_t end) override {
    if (end <= end_) return true;
    bytes_.clear();
    start_ = end_;
    while (end_ < end)
      if (!Inflate(end - end_, false)) return false;
    start_ = end_;
    return true;
  }
  bool CanHold(uint64_t end) override { return end <= kMaxInflatedDataSetBytes; }

  // Inflates what is left of the stream, at most `most` bytes more, without keeping it; "" when the
  // stream ends there as a deflated stream ends, else why not.
  std::string EndWithin(uint64_t most) {
    const uint64_t limit = end_ + most;
    bytes_.clear();
    start_ = end_;
    while (!ended_ && end_ <= limit) Inflate(kPieceBytes, false);
    start_ = end_;
    if (!problem_.empty()) return problem_;
    return stream_ended_ ? "" : kCutShort;
  }

 private:
  bool InflateTo(uint64_t end) {
    while (end_ < end)
      if (!Inflate(kPieceBytes, true)) return false;
    return true;
  }

  // Inflates at most `most` bytes, onto the kept ones when keep; false when none came and the
  // stream has ended.
  bool Inflate(uint64_t most, bool keep) {
    if (ended_) return false;
    if (stream_.avail_in == 0) {
      in_.read(reinterpret_cast<char*>(input_.data()), static_cast<std::streamsize>(input_.size()));
      stream_.next_in = input_.data();
      stream_.avail_in = static_cast<uInt>(in_.gcount());
    }
    stream_.next_out = piece_.data();
    stream_.avail_out = static_cast<uInt>(std::min<uint64_t>(piece_.size(), most));
    const uInt room = stream_.avail_out;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    const size_t produced = room - stream_.avail_out;
    if (keep)
      bytes_.insert(bytes_.end(), piece_.begin(),
                    piece_.begin() + static_cast<std::ptrdiff_t>(produced));
    end_ += produced;
    if (end_ > kMaxInflatedDataSetBytes) {
      problem_ = Damaged("the deflated data set inflates to more than " +
                         std::to_string(kMaxInflatedDataSetBytes >> 20) + " MB");
      ended_ = true;
    } else if (result == Z_STREAM_END) {
      stream_ended_ = ended_ = true;
    } else if (result == Z_BUF_ERROR && stream_.avail_in == 0 && !in_) {
      ended_ = true;  // the file ends before the stream does: the walk names what is missing
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      problem_ = kCutShort;  // the stream breaks off in bytes that are no deflated data
      ended_ = true;
    }
    return produced > 0 || !ended_;
  }

  std::ifstream in_;
  z_stream stream_{};
  std::vector<unsigned char> input_ = std::vector<unsigned char>(kWindowBytes);
  std::vector<unsigned char> piece_ =
      std::vector<unsigned char>(kPieceBytes);  // one inflate call's output
  bool ended_ = false;
  bool stream_ended_ = false;  // the stream's own end was reached
  std::string problem_;
  std::vector<unsigned char> bytes_;  // inflated bytes from start_ to end_
  uint64_t start_ = 0;
  uint64_t end_ = 0;
};

// What the data set states of its image, read as the walk passes: what its pixel data may hold.
struct ImageShape {
  uint64_t rows = 0, columns = 0, frames = 1, samples = 1, bits = 0;

  bool TooLarge() const { return frames > kMaxVolumePlanes || rows * columns * frames > kMaxVolumeVoxels; }
  // The bytes of rows x columns x frames pixels, padded to an even length as values are.
  uint64_t PixelBytes() const {
    const uint64_t bytes = (rows * columns * frames * samples * bits + 7) / 8;
    return bytes + bytes % 2;
  }
};

class Walk {
 public:
  // value_budget bounds the bytes of all values but the pixel data together (a deflated data set's
  // values are all read into memory); the pixel data, at the top level, is held to what the image
  // needs too when pixels_bounded.
  explicit Walk(ByteSource& file, uint64_t value_budget = UINT64_MAX, bool pixels_bounded = false)
      : file_(file), value_budget_(value_budget), pixels_bounded_(pixels_bounded) {}

  // The meta header (group 0002, explicit little endian) of the file from offset: its transfer
  // syntax, and where the data set begins. As the library reads it: when its first element is the
  // group length (0002,0000), whole elements up to the end that length states, whatever their
  // group (a length of 0 ends the header after it, and the group's other elements are read as
  // the data set's); without one, while elements of group 0002 follow. The library reads the
  // header as items too, so a sequence or a value of undefined length in it is refused: no real
  // header holds one. Of two transfer syntaxes the first counts, as the library keeps it.
  std::string ReadMetaHeader(uint64_t& offset, std::optional<std::string>& transfer) {
    unsigned char header[12];
    bool stated = false;
    uint64_t stated_end = 0;
    bool first = true;
    bool transfer_read = false;
    Container meta;
    while (file_.Read(offset, 8, header)) {
      const uint16_t group = Get16(header, true);
      const uint16_t element = Get16(header + 2, true);
      if (stated ? offset >= stated_end : group != 0x0002) break;
      if (++elements_ > kMaxDicomElements)
        return Damaged("more than " + std::to_string(kMaxDicomElements) +
                       " elements in the meta header");
      if (!File(meta, static_cast<uint32_t>(group) << 16 | element)) return Disordered(offset);
      uint64_t length = Get16(header + 6, true);
      uint64_t value_at = offset + 8;
      if (HasLongLength(header + 4)) {
        if (!file_.Read(offset, 12, header)) return Damaged("the meta header is cut short");
        length = Get32(header + 8, true);
        value_at = offset + 12;
      }
      if (group == kItemGroup || (header[4] == 'S' && header[5] == 'Q') ||
          (header[4] == 'U' && header[5] == 'N') || length == kUndefinedLength)
        return Damaged("element " + Tag(group, element) + " at byte " + std::to_string(offset) +
                       " of the meta header is a sequence or of undefined length");
      if (value_at + length > file_.Size()) return Overrun(group, element, offset, value_at, length);
      if (first && group == 0x0002 && element == 0x0000) {
        unsigned char value[4];
        if (header[4] != 'U' || header[5] != 'L' || length != 4 || !file_.Read(value_at, 4, value))
          return Damaged("the meta header's group length (0002,0000) is no 4-byte UL");
        stated = true;
        stated_end = value_at + 4 + Get32(value, true);
      }
      if (group == 0x0002 && element == 0x0010 && !transfer_read) {
        // As the library takes the value: up to its first zero byte, without its spaces; an empty
        // value names none.
        if (length > 64) return Damaged("the meta header's transfer syntax is longer than a UID");
        unsigned char text[64];
        if (!file_.Read(value_at, static_cast<uint32_t>(length), text)) return Damaged("the meta header is cut short");
        if (length > 0) {
          transfer = std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
          transfer->erase(std::find(transfer->begin(), transfer->end(), '\0'), transfer->end());
          transfer->erase(std::remove(transfer->begin(), transfer->end(), ' '), transfer->end());
        }
        transfer_read = true;
      }
      first = false;
      offset = value_at + length;
    }
    return "";
  }

  std::string DataSet(uint64_t offset, Encoding encoding) {
    std::vector<Container> open;
    Container top;  // the data set itself
    unsigned char header[12];
    while (file_.HasByteAt(offset)) {
      while (!open.empty() && !open.back().undefined && offset >= open.back().end) open.pop_back();
      const Encoding here = open.empty() ? encoding : open.back().encoding;
      const bool in_fragments = !open.empty() && open.back().fragments;
      if (!file_.Read(offset, 8, header)) {
        // Trailing padding shorter than a header is the library's to judge; within a sequence the
        // file is cut short.
        return open.empty() || in_fragments ? "" : Damaged("the file ends within a sequence");
      }
      if (++elements_ > kMaxDicomElements)
        return Damaged("more than " + std::to_string(kMaxDicomElements) + " elements before the image data");
      const uint16_t group = Get16(header, here.little);
      const uint16_t element = Get16(header + 2, here.little);
      const uint32_t tag = static_cast<uint32_t>(group) << 16 | element;
      if (open.empty() && tag > kPixelData) return "";  // the import stops parsing here
      if (group == kItemGroup) {
        const uint32_t length = Get32(header + 4, here.little);
        offset += 8;
        if (element == kItem) {
          if (length == kUndefinedLength) {
            if (open.empty() || !open.back().sequence)
              return Damaged("an item of undefined length outside a sequence at byte " + std::to_string(offset - 8));
            open.push_back(Container{false, 0, true, here, false});
          } else if (!open.empty() && open.back().sequence && !open.back().fragments) {
            if (!file_.CanHold(offset + length))
              return Overrun(group, element, offset - 8, offset, length);
            open.push_back(Container{false, offset + length, false, here, false});
          } else {
            if (!Spend(length)) return OverBudget(group, element, offset - 8, length);
            // A cut image is the assembly's to name: it tells which plane is missing.
            if (!file_.SkipTo(offset + length))
              return in_fragments ? "" : Overrun(group, element, offset - 8, offset, length);
            offset += length;
          }
        } else if (element == kItemEnd) {
          if (!open.empty() && !open.back().sequence && open.back().undefined) open.pop_back();
        } else if (element == kSequenceEnd) {
          while (!open.empty() && !open.back().sequence) open.pop_back();
          if (!open.empty()) open.pop_back();
        }
        continue;
      }
      if (!open.empty() && open.back().sequence)
        return Damaged("element " + Tag(group, element) + " where a sequence item belongs");
      if (!File(open.empty() ? top : open.back(), tag)) return Disordered(offset);
      uint64_t length = 0;
      uint64_t value_at = offset + 8;
      bool sequence = false;
      bool unknown = false;
      if (here.explicit_vr) {
        sequence = header[4] == 'S' && header[5] == 'Q';
        unknown = header[4] == 'U' && header[5] == 'N';
        if (HasLongLength(header + 4)) {
          if (!file_.Read(offset, 12, header)) return Damaged("the file ends within element " + Tag(group, element));
          length = Get32(header + 8, here.little);
          value_at = offset + 12;
        } else {
          length = Get16(header + 6, here.little);
        }
      } else {
        length = Get32(header + 4, here.little);
      }
      if (open.empty() && tag == kPixelData && length != kUndefinedLength) return PixelData(offset, value_at, length);
      if (open.empty() && length != kUndefinedLength)
        ReadShape(group, element, value_at, static_cast<uint32_t>(std::min<uint64_t>(length, 16)),
                  here);
      // A value of unknown type in implicit or UN encoding is a sequence when it starts as one.
      Encoding inner = here;
      if (unknown) inner = Encoding{false, true};
      if (length == kUndefinedLength) {
        // Of an explicit type other than a sequence or UN, the items are fragments of a value.
        if (!Nest(open, 0, true, inner, here.explicit_vr && !sequence && !unknown)) return TooDeep();
        offset = value_at;
        continue;
      }
      if (!sequence && (unknown || !here.explicit_vr) && length >= 8 && StartsWithItem(value_at, inner))
        sequence = true;
      if (sequence) {
        if (!file_.CanHold(value_at + length))
          return Overrun(group, element, offset, value_at, length);
        if (!Nest(open, value_at + length, false, inner, false)) return TooDeep();
        offset = value_at;
      } else {
        if (!Spend(length)) return OverBudget(group, element, offset, length);
        if (!file_.SkipTo(value_at + length))
          return Overrun(group, element, offset, value_at, length);
        offset = value_at + length;
      }
    }
    return "";
  }

 private:
  // Counts what filing the element costs the library, which files each element of a data set or
  // item by searching back from the last one filed for its place: nothing for an element above
  // every tag before it, as in a sound file, else a step per filed element of a higher tag (a
  // repeated tag is found so and dropped). False once the file's disorder costs more than the
  // bound, so that elements in descending order cannot cost time that grows with their square;
  // the walk's own search is the library's, and so bounded too.
  bool File(Container& level, uint32_t tag) {
    std::vector<uint32_t>& tags = level.tags;
    size_t at = tags.size();
    for (; at > 0 && tags[at - 1] > tag; --at)
      if (++disorder_steps_ > kMaxDicomDisorderSteps) return false;
    if (at == 0 || tags[at - 1] != tag)
      tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), tag);
    return true;
  }
  static std::string Disordered(uint64_t at) {
    return Damaged("its elements stand out of tag order: at byte " + std::to_string(at) +
                   " filing them would take more than " + std::to_string(kMaxDicomDisorderSteps) +
                   " steps of search");
  }

  // Takes the value's bytes from the budget; false when they are more than is left.
  bool Spend(uint64_t length) {
    if (length > value_budget_) return false;
    value_budget_ -= length;
    return true;
  }
  std::string OverBudget(uint16_t group, uint16_t element, uint64_t at, uint64_t length) const {
    return Damaged("element " + Tag(group, element) + " at byte " + std::to_string(at) + " holds " +
                   std::to_string(length) + " bytes, more than the " +
                   std::to_string(kMaxDeflatedValueBytes >> 20) +
                   " MB a deflated data set may hold besides its pixel data");
  }

  // Notes the top-level values that size the image.
  void ReadShape(uint16_t group, uint16_t element, uint64_t value_at, uint32_t length, Encoding encoding) {
    if (!pixels_bounded_ || group != 0x0028) return;
    // The library keeps the first of a repeated element and drops the others: so does the shape.
    if (!shape_elements_read_.insert(element).second) return;
    unsigned char value[16];
    if (!file_.Read(value_at, length, value)) return;
    const uint64_t number = length >= 2 ? Get16(value, encoding.little) : 0;
    switch (element) {
      case 0x0002: shape_.samples = number; break;
      case 0x0010: shape_.rows = number; break;
      case 0x0011: shape_.columns = number; break;
      case 0x0100: shape_.bits = number; break;
      case 0x0008: {  // Number of Frames, a decimal string; a damaged one is the assembly's to name
        const std::string text(reinterpret_cast<const char*>(value), length);
        const unsigned long long frames = std::strtoull(text.c_str(), nullptr, 10);
        shape_.frames = frames == 0 ? 1 : frames;  // at most 16 digits: TooLarge() cannot overflow
        break;
      }
      default: break;
    }
  }

  // The pixel data at the top level: the image's, bounded by what its rows, columns and frames
  // need where that is asked for (and then inflated through: a cut stream shows there).
  std::string PixelData(uint64_t at, uint64_t value_at, uint64_t length) {
    if (!pixels_bounded_) return "";
    const std::string image = std::to_string(shape_.columns) + " x " + std::to_string(shape_.rows) + " x " +
                              std::to_string(shape_.frames);
    if (shape_.TooLarge())
      return Damaged("its pixel data is of a " + image + " image, more than a volume may hold");
    const uint64_t needed = shape_.PixelBytes();
    if (length > needed)
      return Damaged("its pixel data at byte " + std::to_string(at) + " holds " + std::to_string(length) +
                     " bytes, more than the " + std::to_string(needed) + " bytes its " + image + " image of " +
                     (shape_.samples == 1 ? "" : std::to_string(shape_.samples) + " x ") + std::to_string(shape_.bits) +
                     "-bit samples needs");
    return file_.SkipTo(value_at + length) ? "" : kCutShort;
  }

  bool StartsWithItem(uint64_t at, Encoding encoding) {
    unsigned char tag[4];
    return file_.Read(at, 4, tag) && Get16(tag, encoding.little) == kItemGroup && Get16(tag + 2, encoding.little) == kItem;
  }
  // Opens a sequence; false when that would nest deeper than the bound.
  static bool Nest(std::vector<Container>& open, uint64_t end, bool undefined, Encoding encoding, bool fragments) {
    int depth = 1;
    for (const Container& container : open) depth += container.sequence;
    if (depth > kMaxDicomSequenceDepth) return false;
    open.push_back(Container{true, end, undefined, encoding, fragments});
    return true;
  }
  std::string Overrun(uint16_t group, uint16_t element, uint64_t at, uint64_t value_at, uint64_t length) const {
    const uint64_t follow = file_.Size() > value_at ? file_.Size() - value_at : 0;
    return Damaged("element " + Tag(group, element) + " at byte " + std::to_string(at) + " claims " +
                   std::to_string(length) + " bytes, but only " + std::to_string(follow) +
                   " follow its header: cut short or damaged");
  }
  static std::string TooDeep() {
    return Damaged("sequences nested more than " + std::to_string(kMaxDicomSequenceDepth) + " deep");
  }

  ByteSource& file_;
  int64_t elements_ = 0;
  int64_t disorder_steps_ = 0;
  uint64_t value_budget_;
  const bool pixels_bounded_;
  ImageShape shape_;
  std::set<uint16_t> shape_elements_read_;
};
}  // namespace

namespace {
// The deflated data set is bounded as a plain one is, once inflated: its first element, and the
// walk of its elements, inflated as the walk goes (a megabyte or two kept at a time).
std::string DeflatedDataSetProblem(const std::string& path, uint64_t compressed_at) {
  InflatedDataSet inflated(path, compressed_at);
  unsigned char first[2] = {};
  // As for a plain file: a data set that begins in the command group (all zeros) is none.
  if (inflated.Read(0, 2, first) && first[0] == 0 && first[1] == 0) return "not a DICOM file";
  Walk walk(inflated, kMaxDeflatedValueBytes, true);
  const std::string problem = walk.DataSet(0, Encoding{true, true});
  if (!inflated.Problem().empty()) return inflated.Problem();
  if (!problem.empty()) return problem;
  // What follows the pixel data is not parsed, but the stream must end as deflated data ends.
  return inflated.EndWithin(kMaxDeflatedValueBytes);
}
}  // namespace

std::string DicomFileStructureProblem(const std::string& path) {
  FileWindow file(path);
  if (!file.Open()) return "";
  unsigned char start[kPreamble + 8] = {};
  uint64_t offset = 0;
  std::optional<std::string> transfer;
  Walk walk(file);
  const bool preamble = file.Read(0, kPreamble + 4, start) && std::memcmp(start + kPreamble, "DICM", 4) == 0;
  if (preamble) offset = kPreamble + 4;
  if (file.Read(offset, 2, start) && Get16(start, true) == 0x0002) {
    const std::string problem = walk.ReadMetaHeader(offset, transfer);
    if (!problem.empty()) return problem;
  }
  // The data set's encoding as the library takes it: from a transfer syntax it knows (a value of
  // spaces or zero bytes alone names its big-endian implicit encoding), else guessed from the
  // data set's first bytes by the library's own guess.
  const DcmXfer syntax(transfer ? transfer->c_str() : "");
  if (transfer && syntax.getStreamCompression() == ESC_zlib)
    return DeflatedDataSetProblem(path, offset);
  Encoding encoding{syntax.isExplicitVR(), !syntax.isBigEndian()};
  if (!transfer || syntax.getXfer() == EXS_Unknown) {
    unsigned char first[6];
    if (!file.Read(offset, 6, first)) return "";
    const DcmXfer guessed(GuessedTransferSyntax(first));
    encoding = Encoding{guessed.isExplicitVR(), !guessed.isBigEndian()};
  }
  return walk.DataSet(offset, encoding);
}
