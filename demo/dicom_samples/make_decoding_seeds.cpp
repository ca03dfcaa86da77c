// vexa-make-decoding-seeds: writes the seeds of the decoding fuzz target, small sound RLE and
// JPEG-LS images as the library's encoders write them and refragmented, each under 8 KB, and two
// RLE images with one frame's fragment emptied or cut to its header, shapes a byte mutation
// seldom makes (an item's length and its bytes change together).
//   vexa-make-decoding-seeds FOLDER        (tests/fuzz/seeds/fuzz_dicom_decoding holds its output)
//   vexa-make-decoding-seeds --help | -h
// One frame and many; one fragment a frame and several; with an offset table and without.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/CommandLineTool.h"
#include "core/DicomLibraryLog.h"
#include "dicom_samples/SyntheticDicom.h"

namespace {
void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vexa-make-decoding-seeds FOLDER\n"
      "       vexa-make-decoding-seeds --help | -h\n"
      "Writes small sound RLE and JPEG-LS images into FOLDER (which must exist): one frame and\n"
      "many, one fragment a frame and several, with an offset table and without.\n",
      to);
}
const CommandLineTool tool("vexa-make-decoding-seeds", PrintUsage);

using Frames = std::vector<std::vector<Uint8>>;  // each frame's codestream

// The slice with values that make runs of both kinds and literal stretches.
SliceSpec Image(uint16_t side, uint16_t frames, uint16_t bits, bool rgb = false) {
  SliceSpec spec;
  spec.columns = spec.rows = side;
  spec.frames = frames;
  spec.bitsAllocated = spec.bitsStored = bits;
  spec.rgb = rgb;
  const size_t count = static_cast<size_t>(side) * side * frames * (rgb ? 3 : 1);
  const int32_t top = bits == 8 ? 255 : 4095;
  for (size_t i = 0; i < count; ++i) spec.values.push_back(i % 11 < 4 ? 7 : static_cast<int32_t>(i * 37 % (top + 1)));
  if (frames > 1) spec.gridFrameOffsets = "0";
  for (uint16_t k = 1; k < frames; ++k) spec.gridFrameOffsets += "\\" + std::to_string(k * 2);
  if (frames > 1) spec.modality = "RTDOSE", spec.doseGridScaling = "1", spec.sliceThickness = "";
  return spec;
}

// Rewrites the file with each frame cut into `pieces` fragments (the first at least 64 bytes, as
// an RLE header must lie in it), with an offset table pointing at each frame's first or without.
bool Refragment(const std::string& path, DcmFileFormat& file, const Frames& frames, E_TransferSyntax syntax,
                size_t pieces, bool table) {
  auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
  auto* offsets = new DcmPixelItem(DCM_PixelItemTag);
  sequence->insert(offsets);
  std::vector<Uint8> table_bytes;
  uint32_t at = 0;
  for (const std::vector<Uint8>& frame : frames) {
    for (size_t b = 0; b < 4; ++b) table_bytes.push_back(static_cast<Uint8>(at >> (8 * b)));
    size_t start = 0;
    for (size_t p = 0; p < pieces; ++p) {
      size_t end = p + 1 == pieces ? frame.size() : std::max<size_t>(64, frame.size() * (p + 1) / pieces) & ~size_t{1};
      end = std::min(std::max(end, start), frame.size());
      std::vector<Uint8> bytes(frame.begin() + static_cast<long>(start), frame.begin() + static_cast<long>(end));
      if (bytes.size() % 2 != 0) bytes.push_back(0);
      auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
      fragment->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size()));
      sequence->insert(fragment);
      at += static_cast<uint32_t>(bytes.size()) + 8;
      start = end;
    }
  }
  if (table) offsets->putUint8Array(table_bytes.data(), static_cast<unsigned long>(table_bytes.size()));
  auto* pixels = new DcmPixelData(DCM_PixelData);
  pixels->putOriginalRepresentation(syntax, nullptr, sequence);
  DcmDataset& dataset = *file.getDataset();
  delete dataset.remove(DCM_PixelData);
  dataset.insert(pixels);
  return file.saveFile(path.c_str(), syntax).good();
}

struct Seed {
  const char* name;
  SliceSpec spec;
  bool (*write)(const std::string&, const SliceSpec&);
  size_t pieces;  // 0: as the encoder wrote it
  bool table;
  int cut_frame = -1;  // a frame that keeps only its first `cut_to` bytes
  size_t cut_to = 0;
};
}  // namespace

int main(int argc, char** argv) {
  RouteDicomLibraryMessages();
  if (tool.AnswersHelp(argc, argv)) return 0;
  if (argc != 2) return tool.WrongUse("expected one FOLDER");
  const std::string folder = argv[1];
  const Seed seeds[] = {
      {"rle-8-bit-one-frame", Image(8, 1, 8), WriteRleFile, 0, true},
      {"rle-16-bit-one-frame", Image(8, 1, 16), WriteRleFile, 0, true},
      {"rle-rgb-one-frame", Image(4, 1, 8, true), WriteRleFile, 0, true},
      {"rle-16-bit-frames", Image(6, 5, 16), WriteRleFile, 0, true},
      {"rle-16-bit-frames-no-table", Image(6, 5, 16), WriteRleFile, 1, false},
      {"rle-16-bit-one-frame-three-fragments", Image(8, 1, 16), WriteRleFile, 3, false},
      {"rle-16-bit-frames-three-fragments", Image(6, 4, 16), WriteRleFile, 3, false},
      {"rle-16-bit-frames-three-fragments-table", Image(6, 4, 16), WriteRleFile, 3, true},
      {"jpeg-ls-16-bit-one-frame", Image(8, 1, 16), WriteJpegLsFile, 0, true},
      {"jpeg-ls-8-bit-frames", Image(6, 5, 8), WriteJpegLsFile, 0, true},
      {"jpeg-ls-16-bit-frames", Image(6, 5, 16), WriteJpegLsFile, 0, true},
      {"jpeg-ls-16-bit-frames-no-table", Image(6, 5, 16), WriteJpegLsFile, 1, false},
      {"jpeg-ls-16-bit-one-frame-three-fragments", Image(8, 1, 16), WriteJpegLsFile, 3, false},
      {"jpeg-ls-16-bit-frames-three-fragments", Image(6, 4, 16), WriteJpegLsFile, 3, false},
      {"jpeg-ls-16-bit-frames-three-fragments-table", Image(6, 4, 16), WriteJpegLsFile, 3, true},
      {"rle-16-bit-frames-second-empty", Image(6, 3, 16), WriteRleFile, 1, true, 1, 0},
      {"rle-8-bit-frames-second-cut-to-header", Image(6, 3, 8), WriteRleFile, 1, true, 1, 64},
  };
  for (const Seed& seed : seeds) {
    const std::string path = folder + "/" + seed.name;
    DcmFileFormat file;
    Frames frames;
    E_TransferSyntax syntax = EXS_Unknown;
    const bool encoded = ReadWrittenFragments(path, seed.spec, seed.write, file, syntax, frames);
    if (encoded && seed.cut_frame >= 0 && static_cast<size_t>(seed.cut_frame) < frames.size())
      frames[static_cast<size_t>(seed.cut_frame)].resize(std::min(frames[seed.cut_frame].size(), seed.cut_to));
    if (!encoded ||
        (seed.pieces > 0 && !Refragment(path, file, frames, syntax, seed.pieces, seed.table)))
      return tool.Fail(path, "cannot be written");
  }
  return 0;
}
