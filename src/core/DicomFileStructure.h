// core/DicomFileStructure.h
// Bounds the work a DICOM file can cost before the library parses it. The file is walked as the
// library will read it, each decision taken from the library itself: the encoding of the meta
// header and of the data set (its guess included), each element's VR from the file or from the
// library's dictionary (private creators and the conversion of UN values included), which
// elements the library makes sequences or encapsulated pixel data of, and where each item,
// sequence and data set ends (a delimiter within a stated length included), up to the tag where
// the import stops reading. Values are skipped, never read, but for the few the library itself
// reads while parsing (private creators, the transfer syntax). A file is refused when an element
// claims more bytes than follow it, when sequences nest deeper than any real object's (or stand in
// the meta header at all), when more elements stand before the image than any real object holds,
// or when its elements stand so far out of tag order that filing them would cost the library more
// than a bounded number of steps. Where the library's reading fails, the walk stops as the library
// does, and leaves the library to say why. A deflated data set is inflated as it is walked and
// walked alike, with bounds of its own, since the library reads all of it into memory: its values
// besides the pixel data hold 64 MB at most together (a value past that is refused at its header,
// uninflated), its pixel data no more than its rows, columns, frames and samples need, and its
// stream must end as deflated data ends ("the file is cut short" otherwise, as for a plain file).
// One that begins in the command group, as a stream of zeros does, is "not a DICOM file". A file
// that passes parses in bounded time and stack; judging what is valid beyond that is the
// library's. Reads the library's dictionary and settings as they are when called (the import's
// private entries and UN conversion registered first). Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

class DcmFileFormat;
class OFCondition;

constexpr int kMaxDicomSequenceDepth = 64;
constexpr int64_t kMaxDicomElements = 500000;
// Elements out of ascending tag order, which the library files by a search each: the steps of
// those searches together (a few per misplaced element of a sound file).
constexpr int64_t kMaxDicomDisorderSteps = 1000000;

// What the library will build of the file, as the walk found it: for comparing with what it did.
struct DicomFileMeasure {
  // Of what the library keeps: it reads a repeated element whole, then drops it.
  int deepest = 0;        // sequences within one another, at the deepest
  int64_t elements = 0;   // elements kept, in the meta header, the data set and every item
  bool in_order = true;   // each element came after those before it in its data set or item, kept or not
  bool read_fails = false;  // the library's reading stops with an error where the walk stopped
  // A fragment of the data set's encapsulated pixel data has an odd length, which the library
  // makes even with a zero byte of its own as it loads the fragment.
  bool odd_fragment = false;
};
struct DicomFileStructure {
  std::string problem;  // as DicomFileStructureProblem says
  DicomFileMeasure measure;  // up to where the walk went
};
DicomFileStructure MeasureDicomFileStructure(const std::string& path);

// "" when the structure is within bounds; else the reason, beginning "damaged DICOM file (", or
// "not a DICOM file" for a deflated data set of zeros.
std::string DicomFileStructureProblem(const std::string& path);

// Reads a file that passed the check into `file` as the check walked it: the syntax detected, up
// to the tag after the pixel data; values longer than maximum_read_length stay in the file until
// used. The one way the import and the receiver read a file, so that the check's bounds hold.
OFCondition ReadCheckedDicomFile(DcmFileFormat& file, const std::string& path, uint32_t maximum_read_length);
