// core/DicomFileStructure.h
// Bounds the work a DICOM file can cost before the library parses it: the element headers up to
// the pixel data are walked as the library would read them (values are skipped, never read), and
// a file is refused when an element claims more bytes than follow it, when sequences nest deeper
// than any real object's, or when more elements stand before the image than any real object
// holds. A file that passes parses in bounded time and stack; judging what is valid beyond that
// is the library's. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxDicomSequenceDepth = 64;
constexpr int64_t kMaxDicomElements = 500000;

// "" when the structure is within bounds (or cannot be walked, as a deflated data set); else the
// reason, beginning "damaged DICOM file (".
std::string DicomFileStructureProblem(const std::string& path);
