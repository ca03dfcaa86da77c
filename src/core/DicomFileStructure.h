// core/DicomFileStructure.h
// Bounds the work a DICOM file can cost before the library parses it: the element headers up to
// the pixel data are walked as the library would read them (values are skipped, never read), and
// a file is refused when an element claims more bytes than follow it, when sequences nest deeper
// than any real object's, or when more elements stand before the image than any real object
// holds. A deflated data set is inflated (at most to the size limit of one received object) and
// walked alike; one that begins in the command group, as a stream of zeros does, is "not a DICOM
// file". A file that passes parses in bounded time and stack; judging what is valid beyond that
// is the library's. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxDicomSequenceDepth = 64;
constexpr int64_t kMaxDicomElements = 500000;

// "" when the structure is within bounds; else the reason, beginning "damaged DICOM file (", or
// "not a DICOM file" for a deflated data set of zeros.
std::string DicomFileStructureProblem(const std::string& path);
