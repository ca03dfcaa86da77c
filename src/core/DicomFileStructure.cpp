#include "core/DicomFileStructure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include <dcmtk/dcmdata/dcbytstr.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpcache.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <zlib.h>

#include "core/ProgramSettings.h"
#include "core/VolumeLimits.h"

namespace {
constexpr uint64_t kStructurePreamble = 128;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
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

uint16_t Get16(const unsigned char* at, bool little) {
  return little ? static_cast<uint16_t>(at[0] | at[1] << 8) : static_cast<uint16_t>(at[0] << 8 | at[1]);
}
uint32_t Get32(const unsigned char* at, bool little) {
  const uint32_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
  return little ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b0 << 24 | b1 << 16 | b2 << 8 | b3;
}

std::string Tag(uint16_t group, uint16_t element) {
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", group, element);
  return text;
}

std::string Tag(const DcmTagKey& tag) { return Tag(tag.getGroup(), tag.getElement()); }

std::string Damaged(const std::string& what) { return "damaged DICOM file (" + what + ")"; }

// The deflated data set is inflated at most to the size limit of one received object.
constexpr uint64_t kMaxInflatedDataSetBytes =
    static_cast<uint64_t>(settings::kDicomMaxObjectMB.defaultInteger) << 20;
// A deflated data set cannot leave its long values in the file as a plain one does: the library
// reads each into memory. Its values other than the pixel data may hold this much together (far
// more than the headers, overlays and private blocks of a real object), and so may whatever
// follows the pixel data; a value past the bound is refused at its header, uninflated.
constexpr uint64_t kMaxDeflatedValueBytes = uint64_t{64} << 20;
const char* const kCutShort = "the file is cut short";
// A private creator is a name of at most 64 characters; the walk reads it whole.
constexpr uint32_t kMaxCreatorBytes = 1u << 16;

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

// The library's own ways of making an element from its header and of guessing an encoding,
// which are its items' to use: the walk takes each decision from them.
class LibraryItem : public DcmItem {
 public:
  using DcmItem::checkTransferSyntax;
  using DcmItem::newDicomElement;
};

E_TransferSyntax GuessedTransferSyntax(ByteSource& file, uint64_t at) {
  unsigned char first[6];
  if (!file.Read(at, sizeof first, first)) return EXS_LittleEndianExplicit;  // as the library: too few bytes to guess
  DcmInputBufferStream stream;
  stream.setBuffer(first, sizeof first);
  stream.setEos();
  return LibraryItem().checkTransferSyntax(stream);
}

const DcmTagKey kStopTag(0x7FE0, 0x0011);  // the import stops reading the data set here
const DcmTagKey kItemTag(kItemGroup, kItem), kItemEndTag(kItemGroup, kItemEnd), kSequenceEndTag(kItemGroup, kSequenceEnd);

// One open level of the file, as the library nests its objects: a data set, the meta header or a
// sequence item holds elements; a sequence holds items; encapsulated pixel data holds fragments.
struct Level {
  enum Kind { kDataSet, kMetaHeader, kItem, kSequence, kFragments };
  Level(Kind kind, uint64_t start, uint32_t length, E_TransferSyntax syntax, bool kept = true)
      : kind(kind), start(start), length(length), syntax(syntax), kept(kept) {}

  Kind kind;
  uint64_t start;           // where its value begins
  uint32_t length;          // as stated: a delimiter ends it when undefined
  E_TransferSyntax syntax;  // the encoding of what it holds
  // Whether the library keeps it: it reads a repeated element whole, then drops it with all it
  // holds. What a dropped level holds costs the library as much to read, so it is bounded alike,
  // but it is not measured, as the library's tree does not show it.
  bool kept;
  std::vector<uint32_t> tags;             // a holder of elements: the tags filed, ascending
  std::unique_ptr<DcmPrivateTagCache> creators = std::make_unique<DcmPrivateTagCache>();

  bool HoldsElements() const { return kind == kDataSet || kind == kMetaHeader || kind == kItem; }
  // Whether the library reads no more of it at offset: it reads on while fewer bytes than its
  // length were read, so the last element or item may run past its end.
  bool Ends(uint64_t offset) const { return length != kUndefinedLength && offset - start >= length; }
};

// One element's header as the library's item reads it.
struct ElementHeader {
  DcmTag tag;
  uint32_t length = 0;
  uint64_t value_at = 0;
};

class Walk {
 public:
  // value_budget bounds the bytes of all values but the pixel data together (a deflated data set's
  // values are all read into memory); the pixel data, at the top level, is held to what the image
  // needs too when pixels_bounded.
  explicit Walk(ByteSource& file, uint64_t value_budget = UINT64_MAX, bool pixels_bounded = false)
      : file_(file), value_budget_(value_budget), pixels_bounded_(pixels_bounded) {}

  const DicomFileMeasure& Measure() const { return measure_; }

  // The meta header at offset, read as the library reads it: in the encoding it guesses from the
  // first bytes (explicit or implicit, little or big endian); when its first element is the group
  // length (0002,0000), whole elements up to the end that length states, whatever their group
  // (a length of 0 ends the header after it); without one, while elements of group 0002 follow.
  // No real header holds a sequence or a value of undefined length, so one that does is refused.
  // On return offset is where the data set begins and transfer the syntax the header names (of
  // two the first counts, as the library keeps it), or EXS_Unknown.
  std::string ReadMetaHeader(uint64_t& offset, E_TransferSyntax& transfer) {
    transfer = EXS_Unknown;
    const E_TransferSyntax syntax = GuessedTransferSyntax(file_, offset);
    unsigned char start[12];
    if (!file_.Read(offset, sizeof start, start)) return Stops();  // the library wants a group length's bytes
    if (!NextIsMetaHeader(offset)) return "";
    Level meta(Level::kMetaHeader, offset, kUndefinedLength, syntax);
    bool stated = false;
    uint64_t stated_end = 0;
    for (bool first = true;; first = false) {
      if (!first && (!file_.HasByteAt(offset) || (stated ? offset >= stated_end : !NextIsMetaHeader(offset)))) break;
      ElementHeader header;
      if (!ReadElementHeader(meta, offset, header)) return Stops();
      if (++headers_ > kMaxDicomElements)
        return Damaged("more than " + std::to_string(kMaxDicomElements) + " elements in the meta header");
      std::unique_ptr<DcmElement> element;
      bool plain_value = false;
      const OFCondition made = MakeElement(meta, header, element, plain_value);
      if (made == EC_ItemEnd && !first) {  // an item delimiter ends the header
        offset = header.value_at;
        break;
      }
      if (!element || !plain_value || header.length == kUndefinedLength)
        return Damaged("element " + Tag(header.tag) + " at byte " + std::to_string(offset) +
                       " of the meta header is a sequence or of undefined length");
      if (File(meta, header.tag) == Filing::kTooCostly) return Disordered(offset);
      if (!file_.CanHold(header.value_at + header.length))
        return Overrun(header.tag, offset, header.value_at, header.length);
      if (first && header.tag == DCM_FileMetaInformationGroupLength && header.length > 0) {
        unsigned char value[4];
        if (element->ident() != EVR_UL || header.length != 4 || !file_.Read(header.value_at, 4, value))
          return Damaged("the meta header's group length (0002,0000) is no 4-byte UL");
        // The library adds the first element's bytes to the stated length as a 32-bit number: a
        // sum of 0 ends the header, one of 0xFFFFFFFF leaves it to end where group 0002 does.
        const uint32_t field = Get32(value, DcmXfer(syntax).getByteOrder() == EBO_LittleEndian) +
                               static_cast<uint32_t>(header.value_at + 4 - meta.start);
        if (field == 0) {
          offset = header.value_at + 4;
          return "";
        }
        stated = field != kUndefinedLength;
        stated_end = meta.start + field;
      }
      if (header.tag == DCM_TransferSyntaxUID && !transfer_read_) {
        // As the library takes the value: through the element it makes of it.
        if (header.length > 64) return Damaged("the meta header's transfer syntax is longer than a UID");
        // Of another VR the library's reading of the value differs from its element's own.
        if (element->ident() != EVR_UI) return Damaged("the meta header's transfer syntax is not stated as a UID");
        if (!ReadValueInto(*element, header, syntax)) return Damaged("the meta header is cut short");
        char* uid = nullptr;
        element->getString(uid);
        transfer = DcmXfer(uid).getXfer();
        transfer_read_ = true;
      }
      offset = header.value_at + header.length;
    }
    return "";
  }

  // The data set from offset in the given encoding, and every sequence, item and fragment in it,
  // read as the library reads them, up to the tag where the import stops. "" when it is within
  // bounds, also when the library's reading of it fails somewhere (the walk stops there too, and
  // the library says what it found); else the reason.
  std::string DataSet(uint64_t offset, E_TransferSyntax syntax) {
    std::vector<Level> open;
    open.emplace_back(Level::kDataSet, offset, kUndefinedLength, syntax);
    while (!open.empty()) {
      Level& level = open.back();
      if (level.kind != Level::kDataSet && level.Ends(offset)) {
        Close(open);
        continue;
      }
      if (!file_.HasByteAt(offset)) {
        // The bytes end here. The library ends an item there as it ends the data set, whatever
        // length it states, and a sequence whose value would begin there; one begun and not
        // ended by its stated length misses its delimiter.
        if (level.kind == Level::kDataSet) break;
        if (level.kind != Level::kItem && offset != level.start) return Stops();
        Close(open);
        continue;
      }
      if (++headers_ > kMaxDicomElements)
        return Damaged("more than " + std::to_string(kMaxDicomElements) + " elements before the image data");
      std::string problem = level.HoldsElements() ? Element(open, offset) : ItemOrDelimiter(open, offset);
      if (!problem.empty() || stopped_) return problem;
    }
    if (length_refused_) measure_.read_fails = true;
    return "";
  }

 private:
  // The next element of a data set or item: the library makes of its header what the walk then
  // follows (a sequence, encapsulated pixel data, or a value it skips).
  std::string Element(std::vector<Level>& open, uint64_t& offset) {
    Level& level = open.back();
    const bool top = open.size() == 1;
    ElementHeader header;
    if (!ReadElementHeader(level, offset, header)) return Stops();
    if (level.kind == Level::kItem && level.length != kUndefinedLength && header.length != kUndefinedLength) {
      // The library's check that an element fits in its item of defined length.
      const int64_t left = static_cast<int64_t>(level.length) - static_cast<int64_t>(header.value_at - level.start);
      if (left < 0 ? header.tag == kSequenceEndTag : static_cast<int64_t>(header.length) > left) return Stops();
    }
    if (top && header.tag.getXTag() >= kStopTag) {
      open.clear();
      return "";
    }
    std::unique_ptr<DcmElement> element;
    bool plain_value = false;
    E_TransferSyntax inner = level.syntax;
    const OFCondition made = MakeElement(level, header, element, plain_value, &inner);
    if (made == EC_ItemEnd) {  // an item delimiter ends the item, or the data set
      offset = header.value_at;
      Close(open);
      return "";
    }
    if (!element) return Stops();
    const Filing filing = File(level, header.tag);
    if (filing == Filing::kTooCostly) return Disordered(offset);
    const bool kept = level.kept && filing == Filing::kNew;
    if (top && header.tag == DCM_PixelData && !pixel_data_filed_) {
      // The library's check after reading: the data set's pixel data is encapsulated, of
      // undefined length, where its syntax says so.
      pixel_data_filed_ = true;
      length_refused_ = DcmXfer(level.syntax).isEncapsulated() && header.length != kUndefinedLength;
    }
    const uint64_t at = offset;
    if (!plain_value) {
      if (element->ident() == EVR_SQ) {
        if (header.length != kUndefinedLength && !file_.CanHold(header.value_at + header.length))
          return Overrun(header.tag, at, header.value_at, header.length);
        int depth = 1;
        for (const Level& outer : open) depth += outer.kind == Level::kSequence;
        if (depth > kMaxDicomSequenceDepth) return TooDeep();
        if (kept) measure_.deepest = std::max(measure_.deepest, depth);
      }
      open.emplace_back(element->ident() == EVR_SQ ? Level::kSequence : Level::kFragments, header.value_at,
                        header.length, inner, kept);
      offset = header.value_at;
      return "";
    }
    if (header.length == kUndefinedLength) return Stops();  // a value of 4 GB: the library finds the file cut short
    const bool pixel_data = top && header.tag == DCM_PixelData;
    if (top && !pixel_data)
      ReadShape(header, static_cast<uint32_t>(std::min<uint32_t>(header.length, 16)),
                DcmXfer(inner).getByteOrder() == EBO_LittleEndian);
    if (pixel_data) {
      std::string problem = PixelData(at, header.length);
      if (!problem.empty()) return problem;
    } else if (!Spend(header.length)) {
      return OverBudget(header.tag, at, header.length);
    }
    if (IsPrivateCreator(header.tag, *element)) {
      // The library looks up the VR of the block's elements under this name.
      if (header.length > kMaxCreatorBytes)
        return Damaged("its private creator " + Tag(header.tag) + " at byte " + std::to_string(at) + " holds " +
                       std::to_string(header.length) + " bytes, more than a name");
      if (!ReadValueInto(*element, header, inner)) return Overrun(header.tag, at, header.value_at, header.length);
      level.creators->updateCache(element.get());
    }
    if (!file_.SkipTo(header.value_at + header.length)) {
      // A cut image is the library's to name, or the assembly's, which tells which plane is missing.
      if (pixel_data) return pixels_bounded_ ? kCutShort : Stops();
      return Overrun(header.tag, at, header.value_at, header.length);
    }
    offset = header.value_at + header.length;
    return "";
  }

  // The next item or delimiter of a sequence or of encapsulated pixel data.
  std::string ItemOrDelimiter(std::vector<Level>& open, uint64_t& offset) {
    Level& level = open.back();
    unsigned char bytes[8];
    if (!file_.Read(offset, 8, bytes)) return Stops();
    const bool little = DcmXfer(level.syntax).getByteOrder() == EBO_LittleEndian;
    const DcmTagKey tag(Get16(bytes, little), Get16(bytes + 2, little));
    const uint32_t length = Get32(bytes + 4, little);
    const uint64_t at = offset;
    offset += 8;
    if (tag == kSequenceEndTag) {
      Close(open);
      return "";
    }
    if (tag != kItemTag) return Stops();  // the library takes anything else for damage
    if (level.kind == Level::kSequence) {
      if (length != kUndefinedLength && !file_.CanHold(offset + length))
        return Overrun(tag, at, offset, length);
      const E_TransferSyntax syntax = level.syntax;
      const bool kept = level.kept;
      open.emplace_back(Level::kItem, offset, length, syntax, kept);
      return "";
    }
    // A fragment: a value. A cut image is the assembly's to name: it tells which plane is missing.
    if (length == kUndefinedLength) return Stops();
    if (open.size() == 2 && length % 2 != 0) measure_.odd_fragment = true;  // of the data set's pixel data
    if (!Spend(length)) return OverBudget(tag, at, length);
    if (!file_.SkipTo(offset + length)) return Stops();
    offset += length;
    return "";
  }

  // The library's readTagAndLength: the tag; the VR as the file states it (explicit encodings,
  // but not for items and delimiters) or as the dictionary has it (implicit ones), looked up
  // again under the block's private creator; the length in as many bytes as that VR takes. False
  // where the library's reading fails.
  bool ReadElementHeader(Level& level, uint64_t offset, ElementHeader& out) {
    const DcmXfer syntax(level.syntax);
    const bool little = syntax.getByteOrder() == EBO_LittleEndian;
    unsigned char bytes[12];
    if (!file_.Read(offset, syntax.isExplicitVR() ? 6 : 4, bytes)) return false;
    DcmTag tag(Get16(bytes, little), Get16(bytes + 2, little));
    DcmEVR vr = tag.getEVR();
    if (syntax.isExplicitVR() && vr != EVR_na) {
      const char name[3] = {static_cast<char>(bytes[4]), static_cast<char>(bytes[5]), '\0'};
      DcmVR stated(name);
      if (!stated.isStandard() && tag == DCM_PixelData && std::strncmp(name, "OX", 2) == 0) stated.setVR(EVR_OW);
      tag.setVR(stated);
      vr = stated.getEVR();
    }
    if ((tag.getGroup() & 1) && tag.getElement() >= 0x1000) {
      if (const char* creator = level.creators->findPrivateCreator(tag)) {
        tag.setPrivateCreator(creator);
        if (syntax.isImplicitVR()) {
          tag.lookupVRinDictionary();
          vr = tag.getEVR();
        }
      }
    }
    const uint32_t size = syntax.sizeofTagHeader(vr);
    if (!file_.Read(offset, size, bytes)) return false;
    if (syntax.isImplicitVR() || vr == EVR_na) {
      out.length = Get32(bytes + 4, little);
    } else if (DcmVR(vr).usesExtendedLengthEncoding()) {
      out.length = Get32(bytes + 8, little);
    } else {
      out.length = Get16(bytes + 6, little);
    }
    out.tag = tag;
    out.value_at = offset + size;
    return true;
  }

  // The library's own element for the header: a sequence or encapsulated pixel data (plain_value
  // false; inner is then the encoding of its items), or a value. Empty where the library makes
  // none (a delimiter; a header it takes for damage), with its condition.
  static OFCondition MakeElement(const Level& level, ElementHeader& header, std::unique_ptr<DcmElement>& element,
                                 bool& plain_value, E_TransferSyntax* inner = nullptr) {
    DcmElement* made = nullptr;
    OFBool read_as_un = OFFalse;
    const DcmEVR stated = header.tag.getEVR();
    DcmTag tag = header.tag;
    const OFCondition condition =
        LibraryItem::newDicomElement(made, tag, header.length, level.creators.get(), read_as_un);
    element.reset(made);
    if (!made) return condition.good() ? EC_IllegalCall : condition;
    const bool sequence = made->ident() == EVR_SQ;
    plain_value = !sequence && !(made->ident() == EVR_PixelData && header.length == kUndefinedLength);
    // A value stated as UN and converted to its dictionary's VR is read in implicit little endian,
    // its items too; so are the items of one of undefined length, by the library's rule for them.
    const bool unknown = stated == EVR_UN || stated == EVR_UNKNOWN || stated == EVR_UNKNOWN2B;
    if (inner != nullptr &&
        (read_as_un || (sequence && unknown && header.length == kUndefinedLength && dcmEnableCP246Support.get())))
      *inner = EXS_LittleEndianImplicit;
    return condition;
  }

  // Reads a short value into the element as the library would, for what the library then takes
  // from it (a private creator's name, the transfer syntax).
  bool ReadValueInto(DcmElement& element, const ElementHeader& header, E_TransferSyntax syntax) {
    std::vector<unsigned char> value(header.length);
    if (header.length > 0 && !file_.Read(header.value_at, header.length, value.data())) return false;
    DcmInputBufferStream stream;
    stream.setBuffer(value.data(), header.length);
    stream.setEos();
    element.transferInit();
    const OFCondition read = element.read(stream, syntax, EGL_noChange, DCM_MaxReadLength);
    element.transferEnd();
    return read.good() || read == EC_EndOfStream;
  }

  // A string element of an odd group numbered 0010-00FF, as the library's cache of creators takes them.
  static bool IsPrivateCreator(const DcmTag& tag, DcmElement& element) {
    return (tag.getGroup() & 1) && tag.getElement() >= 0x10 && tag.getElement() <= 0xFF &&
           dynamic_cast<DcmByteString*>(&element) != nullptr;
  }

  bool NextIsMetaHeader(uint64_t offset) {
    unsigned char group[2];
    // As the library tells: group 0002 in either byte order.
    return file_.Read(offset, 2, group) && ((group[0] == 0x02 && group[1] == 0) || (group[0] == 0 && group[1] == 0x02));
  }

  // Ends the innermost level: an item returns to its sequence, a sequence to its item.
  static void Close(std::vector<Level>& open) { open.pop_back(); }

  // Where the library's reading fails: the walk stops, since the library reads no further.
  std::string Stops() {
    stopped_ = true;
    measure_.read_fails = true;
    return "";
  }

  // Files the element as the library does, which searches back from the last one filed for its
  // place: nothing for an element above every tag before it, as in a sound file, else a step per
  // filed element of a higher tag (a repeated tag is found so, and dropped once read). Too costly
  // once the file's disorder costs more than the bound, so that elements in descending order
  // cannot cost time that grows with their square; the walk's own search is the library's, and so
  // bounded too.
  enum class Filing { kNew, kRepeated, kTooCostly };
  Filing File(Level& level, const DcmTagKey& key) {
    const uint32_t tag = static_cast<uint32_t>(key.getGroup()) << 16 | key.getElement();
    std::vector<uint32_t>& tags = level.tags;
    size_t at = tags.size();
    for (; at > 0 && tags[at - 1] > tag; --at)
      if (++disorder_steps_ > kMaxDicomDisorderSteps) return Filing::kTooCostly;
    if (at > 0 && tags[at - 1] == tag) return Filing::kRepeated;
    if (at != tags.size()) measure_.in_order = false;  // the library says so as it files it, kept or not
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), tag);
    if (level.kept) ++measure_.elements;
    return Filing::kNew;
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
  static std::string OverBudget(const DcmTagKey& tag, uint64_t at, uint64_t length) {
    return Damaged("element " + Tag(tag) + " at byte " + std::to_string(at) + " holds " +
                   std::to_string(length) + " bytes, more than the " +
                   std::to_string(kMaxDeflatedValueBytes >> 20) +
                   " MB a deflated data set may hold besides its pixel data");
  }

  // Notes the top-level values that size the image.
  void ReadShape(const ElementHeader& header, uint32_t length, bool little) {
    if (!pixels_bounded_ || header.tag.getGroup() != 0x0028) return;
    const uint16_t element = header.tag.getElement();
    // The library keeps the first of a repeated element and drops the others: so does the shape.
    if (!shape_elements_read_.insert(element).second) return;
    unsigned char value[16];
    if (!file_.Read(header.value_at, length, value)) return;
    const uint64_t number = length >= 2 ? Get16(value, little) : 0;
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
  // need where that is asked for.
  std::string PixelData(uint64_t at, uint64_t length) const {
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
    return "";
  }

  std::string Overrun(const DcmTagKey& tag, uint64_t at, uint64_t value_at, uint64_t length) const {
    const uint64_t follow = file_.Size() > value_at ? file_.Size() - value_at : 0;
    return Damaged("element " + Tag(tag) + " at byte " + std::to_string(at) + " claims " +
                   std::to_string(length) + " bytes, but only " + std::to_string(follow) +
                   " follow its header: cut short or damaged");
  }
  static std::string TooDeep() {
    return Damaged("sequences nested more than " + std::to_string(kMaxDicomSequenceDepth) + " deep");
  }

  ByteSource& file_;
  int64_t headers_ = 0;
  int64_t disorder_steps_ = 0;
  uint64_t value_budget_;
  const bool pixels_bounded_;
  bool stopped_ = false;
  bool transfer_read_ = false;
  bool pixel_data_filed_ = false;
  bool length_refused_ = false;  // the pixel data's defined length, where its syntax wants none
  ImageShape shape_;
  std::set<uint16_t> shape_elements_read_;
  DicomFileMeasure measure_;
};
}  // namespace

namespace {
// Adds what one walk measured to what those before it did.
void Add(DicomFileMeasure& total, const DicomFileMeasure& part) {
  total.deepest = std::max(total.deepest, part.deepest);
  total.elements += part.elements;
  total.in_order = total.in_order && part.in_order;
  total.read_fails = total.read_fails || part.read_fails;
  total.odd_fragment = total.odd_fragment || part.odd_fragment;
}

// The deflated data set is bounded as a plain one is, once inflated: its first element, and the
// walk of its elements, inflated as the walk goes (a megabyte or two kept at a time).
DicomFileStructure DeflatedDataSet(const std::string& path, uint64_t compressed_at, E_TransferSyntax syntax) {
  InflatedDataSet inflated(path, compressed_at);
  unsigned char first[2] = {};
  // As for a plain file: a data set that begins in the command group (all zeros) is none.
  if (inflated.Read(0, 2, first) && first[0] == 0 && first[1] == 0) return {"not a DICOM file", {}};
  Walk walk(inflated, kMaxDeflatedValueBytes, true);
  std::string problem = walk.DataSet(0, syntax);
  if (!inflated.Problem().empty()) problem = inflated.Problem();
  // What follows the part the import reads is not parsed, but the stream must end as deflated
  // data ends.
  if (problem.empty()) problem = inflated.EndWithin(kMaxDeflatedValueBytes);
  return {problem, walk.Measure()};
}
}  // namespace

DicomFileStructure MeasureDicomFileStructure(const std::string& path) {
  FileWindow file(path);
  if (!file.Open()) return {};
  unsigned char start[kStructurePreamble + 4] = {};
  // As the library reads a file: the preamble and "DICM" when there, then the meta header when its
  // first bytes are of group 0002, then the data set in the syntax the header names, or when it
  // names none the library knows, in the encoding the library guesses from the data set's start.
  uint64_t offset = file.Read(0, kStructurePreamble + 4, start) && std::memcmp(start + kStructurePreamble, "DICM", 4) == 0
                        ? kStructurePreamble + 4
                        : 0;
  Walk walk(file);
  E_TransferSyntax transfer = EXS_Unknown;
  DicomFileStructure result;
  result.problem = walk.ReadMetaHeader(offset, transfer);
  result.measure = walk.Measure();
  if (!result.problem.empty() || result.measure.read_fails) return result;
  if (transfer == EXS_Unknown) transfer = GuessedTransferSyntax(file, offset);
  if (DcmXfer(transfer).getStreamCompression() == ESC_zlib) {
    const DicomFileStructure data_set = DeflatedDataSet(path, offset, transfer);
    result.problem = data_set.problem;
    Add(result.measure, data_set.measure);
    return result;
  }
  result.problem = walk.DataSet(offset, transfer);
  result.measure = walk.Measure();
  return result;
}

std::string DicomFileStructureProblem(const std::string& path) { return MeasureDicomFileStructure(path).problem; }

OFCondition ReadCheckedDicomFile(DcmFileFormat& file, const std::string& path, uint32_t maximum_read_length) {
  return file.loadFileUntilTag(path.c_str(), EXS_Unknown, EGL_noChange, maximum_read_length, ERM_autoDetect, kStopTag);
}
