// volume/DicomRegistrations.h
// What the program adds to DCMTK's process-wide state before reading DICOM files: its private
// data-dictionary entries (diffusion values of several makers), the reading of standard
// attributes stored as UN by their dictionary VR, the decoders of JPEG, JPEG-LS, RLE and JPEG
// 2000 compressed pixel data, and the library's messages sent to the program's log. Done once per
// process, whichever thread asks first.
#pragma once

void RegisterDicomExtensions();
