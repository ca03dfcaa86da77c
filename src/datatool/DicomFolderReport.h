// datatool/DicomFolderReport.h
// What a DICOM file or a folder of them holds, as the import would take it: the file, or every
// file below the folder, is filed, each series assembled, and one line printed per series (its
// volume and what is said of it, or why it gives none) and per skipped file (with the reason).
#pragma once

#include <cstdio>
#include <string>

// Prints to out; returns the number of series found.
int PrintDicomFolderReport(const std::string& path, std::FILE* out);
