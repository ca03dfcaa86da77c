// dicom/kit/TestObjects.h
// Small DICOM objects for the receiver's tests, made with DCMTK, and the conversions into other
// transfer syntaxes made with DCMTK's own tools (dcmconv, dcmcjpeg, dcmcjpls, dcmcrle).
#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <string>

class DcmDataset;

struct TestObject {
  std::string sop_class;                       // e.g. UID_CTImageStorage
  std::string modality;                        // "CT", "MR"
  std::string study_uid, series_uid, sop_uid;  // "" leaves the element out
  uint16_t rows = 64, columns = 64;
  uint16_t bits = 16;  // 8 or 16
  uint32_t frames = 1;
  uint32_t seed = 1;  // varies the pixels
};

// A fresh UID below DCMTK's site root.
std::string NewUid();
// A CT (16 bits) or MR (8 bits) object with fresh UIDs.
TestObject MakeCT(uint32_t seed);
TestObject MakeMR(uint32_t seed);
// Writes the object as a file in explicit VR little endian; false when that fails.
bool WriteTestObject(const TestObject& object, const std::string& path);
// Converts a file with one of DCMTK's tools: "implicit", "deflated", "jpeg-baseline",
// "jpeg-lossless", "jpeg-ls", "rle"; the object keeps its UIDs. False when the tool fails.
bool ConvertWithTool(const std::string& conversion, const std::string& from, const std::string& to);
// The dataset's bytes written in the given transfer syntax with explicit lengths: two datasets
// with the same elements and values give the same bytes.
std::string DatasetBytes(DcmDataset& dataset, E_TransferSyntax syntax);
// A DICOM file's bytes after its meta header, which ends where its group length (0002,0000), the
// header's first element, says; "" when the file has no such header.
std::string BytesAfterMetaHeader(const std::string& path);
// SHA-256 of the text as upper-case hexadecimal, computed with OpenSSL.
std::string OpenSslSha256Hex(const std::string& text);
