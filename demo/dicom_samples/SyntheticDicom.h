// dicom_samples/SyntheticDicom.h
// DICOM datasets and files with known geometry and pixel values, made with DCMTK for the import
// tests and the sample generator: one slice (or one multi-frame object) per SliceSpec, and the
// damaged files a folder of real-world exports holds. Plain functions; any thread.
#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmDataset;
class DcmFileFormat;

struct SliceSpec {
  std::string patientId = "P-1";
  std::string patientName = "Doe^Jane";
  std::string studyUid = "1.2.826.0.1.3680043.9.7001.1";
  std::string seriesUid = "1.2.826.0.1.3680043.9.7001.1.1";
  std::string sopUid = "1.2.826.0.1.3680043.9.7001.1.1.1";  // "" leaves it out
  std::string studyDescription = "Synthetic study";
  std::string seriesDescription;  // "" leaves it out
  std::string bodyPartExamined;   // "" leaves it out
  std::string modality = "CT";
  std::string position = "0\\0\\0";              // Image Position (Patient) as stored; "" leaves it out
  std::string orientation = "1\\0\\0\\0\\1\\0";  // axial; "" leaves it out
  std::string pixelSpacing = "0.5\\0.75";        // row spacing \ column spacing
  std::string sliceThickness = "2";
  std::string rescaleIntercept;  // "" leaves it out
  std::string gridFrameOffsets;  // "" leaves it out
  std::string doseGridScaling;   // "" leaves it out
  std::string windowCenter, windowWidth;
  std::string acquisitionNumber;  // "" leaves it out
  std::string instanceNumber;     // "" leaves it out
  uint16_t columns = 3, rows = 2, frames = 1;
  uint16_t bitsAllocated = 16, bitsStored = 16;  // 8, 16 or 32 bits
  bool isSigned = false;
  bool rgb = false;              // three samples per pixel
  std::vector<int32_t> values;   // stored values, frame after frame; empty: 0, 1, 2, ...
};

std::shared_ptr<DcmDataset> MakeDataset(const SliceSpec& spec);
// A CT-like slice of size x size: air outside an ellipse of soft tissue with a bone sphere about
// the series' centre, in Hounsfield units stored with the intercept -1024 (12-bit signed).
std::vector<int32_t> CtLikeSlice(int size, int slice, int slices);
// Writes such a series of `slices` files, 2.5 mm apart (Slice Thickness 3), numbered in a shuffled
// order and spread over three subfolders of folder.
bool WriteCtLikeSeries(const std::string& folder, const std::string& study_uid, const std::string& series_uid,
                       int slices, int size);

// Each writer returns false when the file could not be written.
// Writes the dataset as a file with a meta header in the transfer syntax.
bool WriteDicomFile(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax = EXS_LittleEndianExplicit);
// The dataset as it is, for a test that edits what a SliceSpec cannot state.
bool WriteDicomFile(const std::string& path, DcmDataset& dataset,
                    E_TransferSyntax syntax = EXS_LittleEndianExplicit);
// A file in the deflated explicit little-endian syntax whose data set, once inflated, is the
// given bytes followed by that many zero bytes and then the end bytes (a small file that inflates
// to a huge one).
bool WriteDeflatedFile(const std::string& path, const std::string& dataset_start, uint64_t zeros,
                       const std::string& dataset_end = "");
// A file whose pixel data is JPEG-encapsulated but holds fragments of junk.
bool WriteUndecodableFile(const std::string& path, const SliceSpec& spec);
// The dataset alone, without preamble and meta header.
bool WriteFileWithoutMetaHeader(const std::string& path, const SliceSpec& spec);
// The pixel data compressed losslessly, one codestream per frame: JPEG 2000 (written with
// OpenJPEG's encoder) or JPEG-LS (DCMTK's encoder). Greyscale specs only.
bool WriteJpeg2000File(const std::string& path, const SliceSpec& spec);
bool WriteJpegLsFile(const std::string& path, const SliceSpec& spec);
// The described slice, all its frames, as DCMTK's RLE encoder writes it: one fragment per frame.
bool WriteRleFile(const std::string& path, const SliceSpec& spec);
// The described slice, all its frames, lossily or in the other JPEG processes: JPEG by DCMTK's
// encoder in the syntax given (baseline: 8 bits; extended: up to 12; lossless: up to 16), JPEG-LS
// near-lossless (each sample within 2) by DCMTK's, JPEG 2000 irreversible at a quarter of its
// bytes by OpenJPEG's. One codestream per frame; greyscale specs only.
bool WriteJpegFile(const std::string& path, const SliceSpec& spec, E_TransferSyntax syntax);
bool WriteJpegLsNearLosslessFile(const std::string& path, const SliceSpec& spec);
bool WriteJpeg2000LossyFile(const std::string& path, const SliceSpec& spec);
// The first frame of the described slice as a lossless JPEG 2000 codestream; empty when
// OpenJPEG refuses.
std::vector<uint8_t> EncodeJpeg2000Frame(const SliceSpec& spec);
// The dataset with its pixel data replaced by an encapsulated sequence of these fragments (after
// an empty offset table), written in the compressed syntax.
bool WriteEncapsulatedFile(const std::string& path, DcmDataset& dataset, E_TransferSyntax syntax,
                           const std::vector<std::vector<uint8_t>>& fragments);
// The compressed file `write` makes at path, read back into `file`: its syntax and the fragments
// after its offset table (one per frame as written). False when it cannot be written or read.
bool ReadWrittenFragments(const std::string& path, const SliceSpec& spec,
                          bool (*write)(const std::string&, const SliceSpec&), DcmFileFormat& file,
                          E_TransferSyntax& syntax, std::vector<std::vector<uint8_t>>& fragments);
// A file whose Series Instance UID, Modality and Pixel Spacing are stored with the VR UN, as some
// archives forward attributes they do not know.
bool WriteUnknownVrFile(const std::string& path, const SliceSpec& spec);
// One Enhanced CT object whose frames are the given single-frame slices, in that order (one size,
// one series): their values frame after frame, and their geometry and rescale in the functional
// groups as current scanners write them, each group shared when every slice states it alike and
// per frame otherwise; nothing of it on the top level. The first slice gives every other attribute.
std::shared_ptr<DcmDataset> MakeEnhancedCtDataset(const std::vector<SliceSpec>& slices);
// A file whose pixel data claims to be MPEG-2 video (its fragment is no video at all).
bool WriteMpeg2File(const std::string& path, const SliceSpec& spec);
