// core/DicomFileStructure.h
// Bounds the work a DICOM file can cost before the library parses it: the element headers up to
// the pixel data are walked as the library would read them (values are skipped, never read), and
// a file is refused when an element claims more bytes than follow it, when sequences nest deeper
// than any real object's, or when more elements stand before the image than any real object
// holds. A deflated data set is inflated as it is walked and walked alike, with bounds of its
// own, since the library reads all of it into memory: its values besides the pixel data hold 64 MB
// at most together (a value past that is refused at its header, uninflated), its pixel data no
// more than its rows, columns, frames and samples need, and its stream must end as deflated data
// ends ("the file is cut short" otherwise, as for a plain file). One that begins in the command
// group, as a stream of zeros does, is "not a DICOM file". A file that passes parses in bounded time and stack; judging what is valid beyond that
// is the library's. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxDicomSequenceDepth = 64;
constexpr int64_t kMaxDicomElements = 500000;

// "" when the structure is within bounds; else the reason, beginning "damaged DICOM file (", or
// "not a DICOM file" for a deflated data set of zeros.
std::string DicomFileStructureProblem(const std::string& path);
