// core/DicomFileStart.h
// Whether a file begins as a DICOM file, judged from its first bytes before any parser reads it:
// "DICM" after a 128-byte preamble, a meta header (group 0002), and a data set whose first
// element is not of the command group 0000 (a file of zeros has none other); or, without that
// header, a data set beginning in group 0002 or 0008, in either byte order. So a large file of
// anything else costs one small read. Stateless; any thread.
#pragma once

#include <string>

// "" when the start fits; else "not a DICOM file" or "cannot be opened (<the system's reason>)".
std::string DicomFileStartProblem(const std::string& path);
