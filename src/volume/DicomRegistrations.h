// volume/DicomRegistrations.h
// What the program adds to DCMTK's process-wide state before reading DICOM files: its private
// data-dictionary entries (diffusion values of several makers) and the decoders of JPEG, JPEG-LS
// and RLE compressed pixel data. Done once per process, whichever thread asks first.
#pragma once

void RegisterDicomExtensions();
