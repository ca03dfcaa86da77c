// datatool/DicomFolderReport.h
// What a folder of DICOM files holds, as the import would take it: every file below the folder is
// filed, each series assembled, and one line printed per series and per skipped file.
#pragma once

#include <cstdio>
#include <string>

// Prints to out; returns the number of series found.
int PrintDicomFolderReport(const std::string& folder, std::FILE* out);
