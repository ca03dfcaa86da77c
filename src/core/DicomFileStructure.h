// core/DicomFileStructure.h
// Bounds the work a DICOM file can cost before the library parses it: the element headers up to
// the pixel data are walked as the library would read them (values are skipped, never read): the
// meta header as far as the library takes it, whatever its group length states, and the data set
// in the encoding the library takes, its guess included. A file is refused when an element claims
// more bytes than follow it, when sequences nest deeper than any real object's (or stand in the
// meta header at all), when more elements stand before the image than any real object holds, or
// when its elements stand so far out of tag order that filing them would cost the library more
// than a bounded number of steps. A deflated data set is inflated as it is walked and walked alike,
// with bounds of its own, since the library reads all of it into memory: its values besides the
// pixel data hold 64 MB at most together (a value past that is refused at its header, uninflated),
// its pixel data no more than its rows, columns, frames and samples need, and its stream must end
// as deflated data ends ("the file is cut short" otherwise, as for a plain file). One that begins
// in the command group, as a stream of zeros does, is "not a DICOM file". A file that passes parses
// in bounded time and stack; judging what is valid beyond that is the library's. Stateless; any
// thread.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxDicomSequenceDepth = 64;
constexpr int64_t kMaxDicomElements = 500000;
// Elements out of ascending tag order, which the library files by a search each: the steps of
// those searches together (a few per misplaced element of a sound file).
constexpr int64_t kMaxDicomDisorderSteps = 1000000;

// "" when the structure is within bounds; else the reason, beginning "damaged DICOM file (", or
// "not a DICOM file" for a deflated data set of zeros.
std::string DicomFileStructureProblem(const std::string& path);
