// vexa-make-samples: writes the project's own DICOM samples and scan description files.
//   vexa-make-samples [--ct-slices N] [--ct-size N] OUTPUT-FOLDER BASE-FOLDER
//   vexa-make-samples --hostile FOLDER
//   vexa-make-samples --fuzz-seeds FOLDER
//   vexa-make-samples --help | -h
// OUTPUT-FOLDER receives one folder per sample series (below), the import cases (compressed,
// UN-encoded, dose, coincident, repeated, video, colour, deflated, big-endian) and damaged/ with
// the files an import must skip or survive; BASE-FOLDER receives Viewer/Scans/SliceThicknesses.xml,
// Viewer/Scans/5/SeriesInstanceUID.xml naming the CT series and the template scan
// Viewer/Scans/S5.tiny of body area 5, made from the demo chest. With --hostile, FOLDER receives
// only the small files that announce gigabytes (dicom_samples/HostileDicom.h) at the sizes damaged
// archives showed them, one image of one series each, for timing the import on them. With
// --fuzz-seeds, FOLDER receives a small sound file of every transfer syntax the import reads, one
// frame and three, and one mapped by a Modality LUT: the DICOM import fuzz target's seeds that
// reach each decoder.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrus.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/CommandLineTool.h"
#include "core/DicomLibraryLog.h"
#include "core/StagedOutput.h"
#include "core/ToolFiles.h"
#include "dicom_samples/HostileDicom.h"
#include "dicom_samples/SyntheticDicom.h"
#include "phantoms/ChestPhantom.h"
#include "volume/BasicVolumeTexture.h"

namespace {
const std::string kRoot = "1.2.826.0.1.3680043.9.7002";
const std::string kCtSeries = kRoot + ".1.1";

// The demo CT's field of view (mm): 0.7 mm pixels at 512 x 512.
constexpr double kChestFieldOfView = 358.4;

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vexa-make-samples [--ct-slices N] [--ct-size N] OUTPUT-FOLDER BASE-FOLDER\n"
      "       vexa-make-samples --hostile FOLDER\n"
      "       vexa-make-samples --fuzz-seeds FOLDER\n"
      "       vexa-make-samples --help | -h\n"
      "Writes the sample DICOM series (the demo CT of N slices of N x N pixels, default 120 of\n"
      "512 x 512, 1 to 4096 each; also compressed and damaged files) into OUTPUT-FOLDER, and\n"
      "Viewer/Scans/SliceThicknesses.xml, Viewer/Scans/5/SeriesInstanceUID.xml and the template\n"
      "scan Viewer/Scans/S5.tiny into BASE-FOLDER. With --hostile, FOLDER receives only small\n"
      "files that announce gigabytes, for timing the import on them. With --fuzz-seeds, FOLDER\n"
      "receives a small sound file of every transfer syntax the import reads, one frame and three.\n",
      to);
}

const CommandLineTool tool("vexa-make-samples", PrintUsage);

struct Options {
  int ct_slices = 120;
  int ct_size = 512;
  std::string output, base, hostile, fuzz_seeds;
};

// A file that could not be written: it ends the run, with the file system's reason where the
// writer left one (in `error` or errno).
struct NotWritten {
  std::string path;
  std::string reason;
};

void Check(bool written, const std::string& path, const std::error_code& error = {}) {
  const int system_error = error ? error.value() : errno;
  errno = 0;  // a reason is only ever that of the write just checked
  if (written) return;
  std::string reason = std::generic_category().message(system_error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  throw NotWritten{path, system_error != 0 ? "cannot be written: " + reason : "cannot be written"};
}

// A text file, whole, through the program's writer.
void WriteText(const std::string& path, const std::string& text) {
  const std::string why = WriteAllBytes(path, text.data(), text.size());
  if (!why.empty()) throw NotWritten{path, why};
}

// A folder that cannot be made ends the run: every file meant for it would fail alike.
struct FolderNotMade {
  std::string folder;
  std::string reason;
};

std::string MadeFolder(const std::string& folder) {
  if (const std::string not_made = MakeOutputFolder(folder); !not_made.empty())
    throw FolderNotMade{folder, not_made};
  return folder;
}

std::string Folder(const std::string& parent, const std::string& name) {
  return MadeFolder(parent + "/" + name);
}

SliceSpec BaseSlice(const std::string& series, int index, double z) {
  SliceSpec spec;
  spec.studyUid = kRoot + ".1";
  spec.seriesUid = series;
  spec.sopUid = series + "." + std::to_string(index + 1);
  spec.instanceNumber = std::to_string(index + 1);
  spec.position = "-80\\-80\\" + std::to_string(z);
  spec.columns = spec.rows = 16;
  spec.values.assign(16 * 16, (index % 7) * 10);
  return spec;
}

// A multi-frame dose grid: `frames` frames 2.5 apart, each stored value `scaling` gray; the values
// are the caller's.
SliceSpec DoseGrid(const std::string& series, int index, double z, int frames,
                   const std::string& scaling) {
  SliceSpec dose = BaseSlice(series, index, z);
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.frames = static_cast<uint16_t>(frames);
  dose.gridFrameOffsets = "0";
  for (int i = 1; i < frames; ++i) dose.gridFrameOffsets += "\\" + std::to_string(i * 2.5);
  dose.doseGridScaling = scaling;
  dose.values.clear();
  return dose;
}

// The demo patient: the chest phantom as a CT series of signed 16-bit values (HU + 1024, rescale
// intercept -1024) over the whole chest height, in shuffled file order across three subfolders as
// an export may leave it.
void WriteCt(const Options& options) {
  const std::string folder = Folder(options.output, "ct");
  const phantoms::ChestPhantom chest;
  const double pixel_mm = kChestFieldOfView / options.ct_size;
  const double slice_mm = 2 * phantoms::kChestHalfHeight / options.ct_slices;
  const double origin = -(options.ct_size - 1) / 2.0 * pixel_mm;
  std::vector<int> order(static_cast<size_t>(options.ct_slices));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int file = 0; file < options.ct_slices; ++file) {
    const int slice = order[static_cast<size_t>(file)];
    const double z = -phantoms::kChestHalfHeight + (slice + 0.5) * slice_mm;
    SliceSpec spec;
    spec.patientId = "DEMO-0005";
    spec.patientName = "DEMO^CHEST";
    spec.studyUid = kRoot + ".1";
    spec.studyDescription = "CT CHEST WITH CONTRAST";
    spec.seriesUid = kCtSeries;
    spec.seriesDescription = "Chest 2.5 mm soft tissue";
    spec.bodyPartExamined = "CHEST";
    spec.sopUid = kCtSeries + "." + std::to_string(slice + 1);
    spec.instanceNumber = std::to_string(slice + 1);
    spec.position = Decimal(origin) + "\\" + Decimal(origin) + "\\" + Decimal(z);
    spec.pixelSpacing = Decimal(pixel_mm) + "\\" + Decimal(pixel_mm);
    spec.sliceThickness = Decimal(slice_mm);
    spec.columns = spec.rows = static_cast<uint16_t>(options.ct_size);
    spec.isSigned = true;
    spec.rescaleIntercept = "-1024";
    spec.windowCenter = "40";
    spec.windowWidth = "400";
    const std::vector<float> hu = chest.AxialSlice(z, options.ct_size, pixel_mm);
    spec.values.resize(hu.size());
    for (size_t i = 0; i < hu.size(); ++i)
      spec.values[i] = std::clamp(static_cast<int32_t>(std::lround(hu[i])) + 1024, -32768, 32767);
    const std::string sub = Folder(folder, "part" + std::to_string(file % 3));
    const std::string path = sub + "/" + std::to_string(file) + ".dcm";
    Check(WriteDicomFile(path, spec), path);
  }
}

// A series of count slices in one orientation, from index first on.
void WriteSlices(const std::string& folder, const std::string& series, int first, int count,
                 const std::string& orientation, SliceSpec (*adjust)(SliceSpec, int) = nullptr) {
  for (int i = first; i < first + count; ++i) {
    SliceSpec spec = BaseSlice(series, i, i * 2.0);
    spec.orientation = orientation;
    if (adjust != nullptr) spec = adjust(spec, i);
    const std::string path = folder + "/" + std::to_string(i) + ".dcm";
    Check(WriteDicomFile(path, spec), path);
  }
}

void WriteSeriesSamples(const Options& options) {
  const std::string axial = "1\\0\\0\\0\\1\\0", coronal = "1\\0\\0\\0\\0\\-1", sagittal = "0\\1\\0\\0\\0\\-1";
  WriteSlices(Folder(options.output, "mr"), kRoot + ".2.1", 0, 12, axial, [](SliceSpec s, int i) {
    s.modality = "MR";
    for (int32_t& v : s.values) v = 300 + 200 * i;  // unsigned 16-bit, no rescale
    return s;
  });
  WriteSlices(Folder(options.output, "byte"), kRoot + ".3.1", 0, 6, axial, [](SliceSpec s, int i) {
    s.bitsAllocated = s.bitsStored = 8;
    for (int32_t& v : s.values) v = 40 * i;
    return s;
  });
  const std::string orientations = Folder(options.output, "orientations");
  WriteSlices(orientations, kRoot + ".4.1", 0, 10, axial);
  WriteSlices(orientations, kRoot + ".4.1", 10, 2, coronal);
  const std::string tie = Folder(options.output, "tie");
  WriteSlices(tie, kRoot + ".5.1", 0, 5, axial);
  WriteSlices(tie, kRoot + ".5.1", 5, 5, sagittal);
  WriteSlices(Folder(options.output, "no-orientation"), kRoot + ".6.1", 0, 4, "", [](SliceSpec s, int i) {
    s.acquisitionNumber = std::to_string(4 - i);
    return s;
  });
  WriteSlices(Folder(options.output, "duplicates"), kRoot + ".7.1", 0, 4, axial, [](SliceSpec s, int i) {
    s.position = "-80\\-80\\" + std::to_string((i / 2) * 2.0);
    return s;
  });
  WriteSlices(Folder(options.output, "nan"), kRoot + ".8.1", 0, 4, axial, [](SliceSpec s, int i) {
    if (i == 1) s.position = "-80\\-80\\nan";
    return s;
  });
  WriteSlices(Folder(options.output, "single"), kRoot + ".9.1", 0, 1, axial);
  WriteSlices(Folder(options.output, "patients"), kRoot + ".10.1", 0, 2, axial, [](SliceSpec s, int i) {
    s.patientName = i == 0 ? "Doe^Jane" : "Doe^John";  // the same Patient ID
    return s;
  });

  SliceSpec dose = DoseGrid(kRoot + ".11.1", 0, 0, 20, "0.001");
  for (int i = 0; i < 16 * 16 * 20; ++i) dose.values.push_back(i % 4000);
  const std::string dose_path = Folder(options.output, "dose") + "/dose.dcm";
  Check(WriteDicomFile(dose_path, dose), dose_path);
}

// Series that an import must either assemble truly or refuse with the reason: compressed images,
// attributes forwarded as UN, dose objects, images sharing a position, one object twice, video.
void WriteImportCases(const Options& options) {
  const auto write_series = [](const std::string& folder, const std::string& series, int count,
                               bool (*writer)(const std::string&, const SliceSpec&)) {
    for (int i = 0; i < count; ++i) {
      SliceSpec spec = BaseSlice(series, i, i * 2.0);
      spec.values.clear();
      for (int v = 0; v < 16 * 16; ++v) spec.values.push_back(1000 * i + v);
      const std::string path = folder + "/" + std::to_string(i) + ".dcm";
      Check(writer(path, spec), path);
    }
  };
  write_series(Folder(options.output, "jpeg2000"), kRoot + ".13.1", 4, WriteJpeg2000File);
  write_series(Folder(options.output, "jpegls"), kRoot + ".14.1", 4, WriteJpegLsFile);
  write_series(Folder(options.output, "unknown-vr"), kRoot + ".15.1.2.3.4.5.6.7.8.9.10.11.12.13", 3,
               WriteUnknownVrFile);
  write_series(Folder(options.output, "video"), kRoot + ".16.1", 1, WriteMpeg2File);

  // One dose grid in two files of 10 frames each, the second continuing where the first ends.
  const std::string dose_pair = Folder(options.output, "dose-pair");
  for (int part = 0; part < 2; ++part) {
    SliceSpec dose = DoseGrid(kRoot + ".17.1", part, part * 25.0, 10, "0.01");
    for (int i = 0; i < 16 * 16 * 10; ++i) dose.values.push_back(part * 1000 + i / 256);
    const std::string path = dose_pair + "/" + std::to_string(part) + ".dcm";
    Check(WriteDicomFile(path, dose), path);
  }
  // A single-frame dose whose stored values mean a millionth of a gray each.
  SliceSpec dose = BaseSlice(kRoot + ".18.1", 0, 0);
  dose.modality = "RTDOSE";
  dose.doseGridScaling = "1e-6";
  dose.values.assign(16 * 16, 50000);
  dose.values[0] = 0;
  const std::string dose_path = Folder(options.output, "dose-single") + "/dose.dcm";
  Check(WriteDicomFile(dose_path, dose), dose_path);

  WriteSlices(Folder(options.output, "one-position"), kRoot + ".19.1", 0, 4, "1\\0\\0\\0\\1\\0",
              [](SliceSpec s, int) {
                s.position = "-80\\-80\\12.5";
                return s;
              });
  // The same object twice: a copy of one file in a second folder.
  const std::string copies = Folder(options.output, "copies");
  WriteSlices(copies, kRoot + ".20.1", 0, 3, "1\\0\\0\\0\\1\\0");
  std::error_code error;
  const std::string again = Folder(copies, "again") + "/1.dcm";
  std::filesystem::copy_file(copies + "/1.dcm", again,
                             std::filesystem::copy_options::overwrite_existing, error);
  Check(!error, again, error);

  // A colour image, refused alike whichever colour decoders the library has.
  SliceSpec colour = BaseSlice(kRoot + ".21.1", 0, 0);
  colour.rgb = true;
  colour.bitsAllocated = colour.bitsStored = 8;
  colour.values.assign(16 * 16 * 3, 40);
  const std::string colour_path = Folder(options.output, "colour") + "/0.dcm";
  Check(WriteDicomFile(colour_path, colour), colour_path);
  write_series(Folder(options.output, "deflated"), kRoot + ".22.1", 3,
               [](const std::string& path, const SliceSpec& spec) {
                 return WriteDicomFile(path, spec, EXS_DeflatedLittleEndianExplicit);
               });
  // A dose of 32-bit samples in Explicit VR Big Endian, 0.7 gray and a little more.
  SliceSpec big_endian = DoseGrid(kRoot + ".23.1", 0, 0, 5, "0.00001");
  big_endian.bitsAllocated = big_endian.bitsStored = 32;
  for (int i = 0; i < 16 * 16 * 5; ++i) big_endian.values.push_back(70000 + i / 256);
  const std::string big_endian_path = Folder(options.output, "big-endian") + "/dose.dcm";
  Check(WriteDicomFile(big_endian_path, big_endian, EXS_BigEndianExplicit), big_endian_path);
  // An object without rows or columns (a report) filed in an image series: not one of its images.
  const std::string with_report = Folder(options.output, "with-report");
  WriteSlices(with_report, kRoot + ".24.1", 0, 3, "1\\0\\0\\0\\1\\0");
  const std::shared_ptr<DcmDataset> report = MakeDataset(BaseSlice(kRoot + ".24.1", 3, 6));
  for (const DcmTagKey& tag : {DCM_Rows, DCM_Columns, DCM_PixelData}) delete report->remove(tag);
  Check(WriteDicomFile(with_report + "/report.dcm", *report), with_report + "/report.dcm");
}

// Series a scanner or an archive sends that are not one stack of axial images 2.5 mm apart: two
// orientations under one UID, sagittal images alone, a tilted gantry, an Enhanced CT (one object
// of 40 frames) beside the same slices as single files, and a step that changes half-way.
void WriteAssemblyCases(const Options& options) {
  const std::string sagittal = "0\\1\\0\\0\\0\\-1";
  // A slice of the CT-like chest at height z: 32 x 32 pixels of 0.7 mm, HU stored with -1024.
  const auto chest = [](const std::string& series, int index, int slices, double z) {
    SliceSpec spec = BaseSlice(series, index, z);
    spec.columns = spec.rows = 32;
    spec.pixelSpacing = "0.7\\0.7";
    spec.sliceThickness = "2.5";
    spec.isSigned = true;
    spec.bitsStored = 12;
    spec.rescaleIntercept = "-1024";
    spec.values = CtLikeSlice(32, index, slices);
    return spec;
  };
  const auto write = [](const std::string& folder, const std::string& name, const SliceSpec& spec) {
    const std::string path = folder + "/" + name + ".dcm";
    Check(WriteDicomFile(path, spec), path);
  };
  // A three-plane localiser, or a reformat filed under the acquisition's UID.
  const std::string mixed = Folder(options.output, "mixed-orientations");
  for (int i = 0; i < 40; ++i) {
    SliceSpec spec = BaseSlice(kRoot + ".25.1", i, (i % 20) * 2.5);
    if (i >= 20) {
      spec.orientation = sagittal;
      spec.position = std::to_string(-20 + (i - 20) * 2.0) + "\\-80\\40";
    }
    write(mixed, std::to_string(i), spec);
  }
  const std::string sagittal_only = Folder(options.output, "sagittal");
  for (int i = 0; i < 20; ++i) {
    SliceSpec spec = BaseSlice(kRoot + ".26.1", i, 0);
    spec.orientation = sagittal;
    spec.position = std::to_string(-20 + i * 2.0) + "\\-80\\40";
    write(sagittal_only, std::to_string(i), spec);
  }
  // Gantry tilted by 15 degrees: the planes lean, the table moves along z.
  const std::string tilted = Folder(options.output, "tilted");
  for (int i = 0; i < 20; ++i) {
    SliceSpec spec = chest(kRoot + ".27.1", i, 20, i * 2.5);
    spec.orientation = "1\\0\\0\\0\\0.966\\-0.259";
    spec.values = CtLikeSlice(32, i, 20);
    write(tilted, std::to_string(i), spec);
  }
  // The same 40 slices as one Enhanced CT, its frames from the top down, and as single files.
  std::vector<SliceSpec> frames;
  const std::string single = Folder(options.output, "enhanced-as-single-files");
  for (int i = 0; i < 40; ++i) {
    SliceSpec spec = chest(kRoot + ".29.1", i, 40, -50 + i * 2.5);
    write(single, std::to_string(i), spec);
    spec.seriesUid = kRoot + ".28.1";
    spec.sopUid = kRoot + ".28.1.1";
    frames.insert(frames.begin(), spec);
  }
  const std::string enhanced = Folder(options.output, "enhanced") + "/enhanced-ct.dcm";
  Check(WriteDicomFile(enhanced, *MakeEnhancedCtDataset(frames)), enhanced);
  // 20 slices 2.5 mm apart up to z = -47.5, then 20 slices 5 mm apart.
  const std::string two_steps = Folder(options.output, "two-steps");
  for (int i = 0; i < 40; ++i) {
    const double z = i < 20 ? -95 + i * 2.5 : -47.5 + (i - 19) * 5.0;
    write(two_steps, std::to_string(i), chest(kRoot + ".31.1", i, 40, z));
  }
}

void WriteDamaged(const Options& options) {
  const std::string folder = Folder(options.output, "damaged");
  const std::string series = kRoot + ".12.1";
  SliceSpec no_uid = BaseSlice(series, 0, 0);
  no_uid.sopUid = "";
  Check(WriteDicomFile(folder + "/no-sop-uid.dcm", no_uid), folder + "/no-sop-uid.dcm");
  Check(WriteUndecodableFile(folder + "/undecodable.dcm", BaseSlice(series, 1, 2)), folder + "/undecodable.dcm");
  Check(WriteFileWithoutMetaHeader(folder + "/no-meta-header", BaseSlice(series, 2, 4)), folder + "/no-meta-header");
  const std::string truncated = folder + "/truncated.dcm";
  // The files the import files (z = 2, 4 and 6) lie evenly apart, so the series is refused for its
  // undecodable image, not for a gap where a skipped file lies.
  Check(WriteDicomFile(truncated, BaseSlice(series, 3, 8)), truncated);
  std::error_code error;
  std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated, error) * 6 / 10,
                               error);
  Check(!error, truncated, error);
  WriteText(folder + "/notes.txt", "not a DICOM file\n");
  // 16 KB that inflate to 16 MB of zeros.
  Check(WriteDeflatedFile(folder + "/deflated-zeros.dcm", "", 16u << 20), folder + "/deflated-zeros.dcm");

  // Slice Thickness stored as an unsigned short instead of a decimal string.
  DcmFileFormat wrong_vr(MakeDataset(BaseSlice(series, 4, 6)).get());
  auto* thickness = new DcmUnsignedShort(DcmTag(DCM_SliceThickness, EVR_US));
  thickness->putUint16(2);
  wrong_vr.getDataset()->insert(thickness, OFTrue);
  Check(wrong_vr.saveFile((folder + "/wrong-vr.dcm").c_str(), EXS_LittleEndianExplicit).good(), folder + "/wrong-vr.dcm");
}

// The template scan of body area 5: the demo chest without noise at a quarter of the CT's
// resolution across (its spacing comes from the area's extent), on the CT's slices, so that the
// alignment tool's automatic registration finds the same organs in both. Values are HU from
// -1024 to 1024 over 0..1, the span a template is shown in.
void WriteTemplateScan(const std::string& path) {
  constexpr int32_t kSize = 128;
  constexpr int32_t kSlices = 120;
  const phantoms::ChestPhantom chest;
  const double pixel_mm = kChestFieldOfView / kSize, slice_mm = 2 * phantoms::kChestHalfHeight / kSlices;
  auto scan = std::make_shared<BasicVolumeTexture>();
  scan->name = "S5";
  scan->dimensions = {kSize, kSize, kSlices};
  scan->spacing = {pixel_mm, pixel_mm, slice_mm};
  scan->voxels.reserve(static_cast<size_t>(kSize) * kSize * kSlices);
  for (int slice = 0; slice < kSlices; ++slice) {
    const double z = -phantoms::kChestHalfHeight + (slice + 0.5) * slice_mm;
    for (float hu : chest.AxialSlice(z, kSize, pixel_mm, false))
      scan->voxels.push_back(std::clamp((hu + 1024.0f) / 2048.0f, 0.0f, 1.0f));
  }
  Check(BasicVolumeTexture::SaveSetFile(path, scan), path);
}

// Area 5 is the demo chest's frame, with a soft-tissue window (centre 40 HU, width 400 HU) in the
// series' value units, HU / 255.
void WriteScanDescriptions(const Options& options) {
  const std::string scans = Folder(options.base, "Viewer/Scans");
  WriteText(scans + "/SliceThicknesses.xml",
      "<SliceThicknesses>\n"
         "  <BodyArea Area=\"5\" SliceThickness=\"2.5\" SliceStart=\"1\" SliceEnd=\"120\" ScaleX=\"358.4\" "
         "ScaleY=\"358.4\" ScaleZ=\"300\">\n"
         "    <Texture WindowCenter=\"0.156863\" WindowWidth=\"1.56863\"/>\n"
         "  </BodyArea>\n"
         "</SliceThicknesses>\n");
  WriteText(Folder(scans, "5") + "/SeriesInstanceUID.xml", "<DicomSeries SeriesInstanceUID=\"" + kCtSeries + "\"/>\n");

  WriteTemplateScan(scans + "/S5.tiny");
}

// Seven of the eight files are a few kilobytes; the deflated ones inflate to 1 GB of values and
// 3 GB of pixel data (1 MB and 3 MB on disk).
void WriteHostile(const std::string& folder) {
  MadeFolder(folder);
  const auto write = [&](const char* name, bool written) { Check(written, folder + "/" + name); };
  write("rle-dose-2147483647-frames.dcm", WriteRleDoseOfManyFrames(folder + "/rle-dose-2147483647-frames.dcm"));
  write("rle-dose-8192x8192.dcm", WriteRleDoseOfSide(folder + "/rle-dose-8192x8192.dcm", 8192));
  write("rle-dose-65535x65535.dcm", WriteRleDoseOfSide(folder + "/rle-dose-65535x65535.dcm", 65535));
  write("jpegls-65535x65535.dcm", WriteHugeJpegLsFile(folder + "/jpegls-65535x65535.dcm"));
  write("jpeg2000-100000-frames.dcm", WriteJpeg2000OfManyFrames(folder + "/jpeg2000-100000-frames.dcm", 100000));
  write("deflated-1GB-of-values.dcm",
        WriteDeflatedWithLongValue(folder + "/deflated-1GB-of-values.dcm", uint64_t{1} << 30));
  write("deflated-3GB-of-pixel-data.dcm",
        WriteDeflatedWithLongPixelData(folder + "/deflated-3GB-of-pixel-data.dcm", 3u << 30));
  write("deflated-cut-and-zero-padded.dcm",
        WriteDeflatedCutAndPadded(folder + "/deflated-cut-and-zero-padded.dcm", 128, 59));
  write("nesting-behind-lying-meta-header.dcm",
        WriteNestingBehindLyingMetaHeader(folder + "/nesting-behind-lying-meta-header.dcm", 15000));
  for (const int count : {60000, 450000}) {
    const std::string name = "descending-" + std::to_string(count) + "-elements.dcm";
    write(name.c_str(), WriteDescendingElements(folder + "/" + name, count));
  }
  for (const uint32_t kilobytes : {128u, 512u}) {
    const std::string name = "dose-frame-offsets-" + std::to_string(kilobytes) + "KB.dcm";
    write(name.c_str(), WriteDoseWithLongFrameOffsets(folder + "/" + name, kilobytes << 10));
  }
  write("deflated-rows-twice-1-16384.dcm",
        WriteDeflatedWithRowsTwice(folder + "/deflated-rows-twice-1-16384.dcm", 16384));
  write("jpeg2000-65535-empty-fragments.dcm",
        WriteJpeg2000OfEmptyFragments(folder + "/jpeg2000-65535-empty-fragments.dcm", 128, 65535));
  for (const uint16_t side : {uint16_t{16384}, uint16_t{32768}}) {
    const std::string name = "jpeg2000-blank-" + std::to_string(side) + ".dcm";
    write(name.c_str(), WriteBlankJpeg2000(folder + "/" + name, side));
  }
  write("jpegls-blank-stating-16384.dcm",
        WriteJpegLsStatingSide(folder + "/jpegls-blank-stating-16384.dcm", 16384));
  write("deflated-8-bit-16384.dcm",
        WriteDeflatedLargeSlice(folder + "/deflated-8-bit-16384.dcm", 16384));
  const std::pair<HiddenNesting, const char*> hidden[] = {
      {HiddenNesting::kBehindImplicitMetaHeader, "nesting-behind-implicit-meta-header.dcm"},
      {HiddenNesting::kBehindDelimitedImplicitSequence, "nesting-behind-delimited-implicit-sequence.dcm"},
      {HiddenNesting::kBehindDelimitedUnSequence, "nesting-behind-delimited-un-sequence.dcm"},
      {HiddenNesting::kBehindDelimitedUnSequenceDeflated, "nesting-behind-delimited-un-sequence-deflated.dcm"},
      {HiddenNesting::kInPixelDataSequence, "nesting-in-pixel-data-sequence.dcm"},
      {HiddenNesting::kAfterPixelData, "nesting-after-pixel-data.dcm"}};
  for (const auto& [shape, name] : hidden) write(name, WriteHiddenNesting(folder + "/" + name, shape, 20000));
}

// 8 x 8 pixels, a CT slice or a three-frame dose, each its own series. Every sample differs from
// its neighbours, so that no codec codes a frame as a run or two.
void WriteFuzzSeeds(const std::string& folder) {
  MadeFolder(folder);
  using Writer = std::function<bool(const std::string&, const SliceSpec&)>;
  const auto native = [](E_TransferSyntax syntax) -> Writer {
    return [syntax](const std::string& path, const SliceSpec& spec) { return WriteDicomFile(path, spec, syntax); };
  };
  const auto jpeg = [](E_TransferSyntax syntax) -> Writer {
    return [syntax](const std::string& path, const SliceSpec& spec) { return WriteJpegFile(path, spec, syntax); };
  };
  struct Syntax {
    const char* name;
    Writer write;
    uint16_t bits_allocated, bits_stored;
  };
  const Syntax syntaxes[] = {
      {"explicit-little-endian", native(EXS_LittleEndianExplicit), 16, 16},
      {"implicit-little-endian", native(EXS_LittleEndianImplicit), 16, 12},
      {"deflated", native(EXS_DeflatedLittleEndianExplicit), 16, 16},
      {"big-endian", native(EXS_BigEndianExplicit), 16, 16},
      {"jpeg-baseline", jpeg(EXS_JPEGProcess1), 8, 8},
      {"jpeg-extended-12-bit", jpeg(EXS_JPEGProcess2_4), 16, 12},
      {"jpeg-lossless", jpeg(EXS_JPEGProcess14SV1), 16, 16},
      {"jpegls-lossless", WriteJpegLsFile, 16, 16},
      {"jpegls-near-lossless", WriteJpegLsNearLosslessFile, 16, 16},
      {"jpeg2000-lossless", WriteJpeg2000File, 16, 16},
      {"jpeg2000-lossy", WriteJpeg2000LossyFile, 16, 16},
      {"rle", WriteRleFile, 16, 16},
  };
  int series = 0;
  for (const Syntax& syntax : syntaxes)
    for (const uint16_t frames : {uint16_t{1}, uint16_t{3}}) {
      SliceSpec spec;
      spec.seriesUid = kRoot + ".30." + std::to_string(++series);
      spec.sopUid = spec.seriesUid + ".1";
      spec.columns = spec.rows = 8;
      spec.frames = frames;
      spec.bitsAllocated = syntax.bits_allocated;
      spec.bitsStored = syntax.bits_stored;
      if (frames > 1) {
        spec.modality = "RTDOSE";
        spec.sliceThickness = "";
        spec.gridFrameOffsets = "0\\2.5\\5";
        spec.doseGridScaling = "0.001";
      }
      const int32_t values = 1 << syntax.bits_stored;
      for (int i = 0; i < 64 * frames; ++i) spec.values.push_back((i * 2459 + i / 8 * 97) % values);
      const std::string name = std::string("syntax-") + syntax.name + (frames > 1 ? "-3-frames" : "-1-frame");
      Check(syntax.write(folder + "/" + name, spec), folder + "/" + name);
    }
  // The import's check of a Modality LUT against what its descriptor states: an 8-bit slice mapped
  // by a table of 256 entries to 12 bits.
  SliceSpec mapped;
  mapped.seriesUid = kRoot + ".30." + std::to_string(++series);
  mapped.sopUid = mapped.seriesUid + ".1";
  mapped.columns = mapped.rows = 8;
  mapped.bitsAllocated = mapped.bitsStored = 8;
  for (int i = 0; i < 64; ++i) mapped.values.push_back(i * 61 % 256);
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(mapped);
  const Uint16 descriptor[] = {256, 0, 16};
  std::vector<Uint16> table(256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<Uint16>(4095 - 16 * i);
  auto* item = new DcmItem();
  item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
  item->putAndInsertUint16Array(DCM_LUTData, table.data(), static_cast<unsigned long>(table.size()));
  auto* sequence = new DcmSequenceOfItems(DCM_ModalityLUTSequence);
  sequence->insert(item);
  dataset->insert(sequence, OFTrue);
  Check(WriteDicomFile(folder + "/modality-lut-1-frame", *dataset), folder + "/modality-lut-1-frame");
}

bool ReadCount(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < 1 || number > 4096) return false;
  value = static_cast<int>(number);
  return true;
}

// Reads the command line into options; "" when it is used rightly, else what is wrong.
std::string ReadOptions(int argc, char** argv, Options& options) {
  if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--hostile") {
    options.hostile = argc == 3 ? argv[2] : "";
    return options.hostile.empty() ? "--hostile: expected a FOLDER after it" : "";
  }
  if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--fuzz-seeds") {
    options.fuzz_seeds = argc == 3 ? argv[2] : "";
    return options.fuzz_seeds.empty() ? "--fuzz-seeds: expected a FOLDER after it" : "";
  }
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    int* count = argument == "--ct-slices" ? &options.ct_slices : argument == "--ct-size" ? &options.ct_size : nullptr;
    if (argument == "--hostile" || argument == "--fuzz-seeds") {
      return argument + ": expected alone, with its FOLDER after it";
    } else if (count != nullptr) {
      if (i + 1 >= argc) return argument + ": expected a value after it";
      if (!ReadCount(argv[++i], *count))
        return argument + " " + argv[i] + ": expected a whole number from 1 to 4096";
    } else if (argument.empty() || argument[0] == '-') {
      return argument + ": not an option it knows";
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.size() != 2)
    return "expected OUTPUT-FOLDER and BASE-FOLDER, got " + std::to_string(folders.size()) +
           " folders";
  options.output = folders[0];
  options.base = folders[1];
  return "";
}

// Makes each folder and writes into a staging folder inside it in its place; only when every file
// is written are they put in place. The first file that cannot be written ends the run with its
// one line, and the earlier samples stay as they were. The exit status.
int WriteAllOrNone(const std::vector<std::string*>& folders, const std::function<void()>& write) {
  std::vector<std::unique_ptr<StagedOutput>> staged;
  const auto named = [&staged](const std::string& path) {
    for (const auto& one : staged)
      if (const std::string destination = one->DestinationOf(path); destination != path) return destination;
    return path;
  };
  try {
    for (std::string* folder : folders) {
      MadeFolder(*folder);
      staged.push_back(std::make_unique<StagedOutput>(*folder, "vexa-make-samples"));
      if (!staged.back()->Problem().empty()) return tool.Fail(*folder, "cannot be written: " + staged.back()->Problem());
      *folder = staged.back()->Folder();
    }
    write();
  } catch (const FolderNotMade& problem) {
    return tool.Fail(named(problem.folder), problem.reason);
  } catch (const NotWritten& failure) {
    return tool.Fail(named(failure.path), failure.reason);
  }
  for (const auto& one : staged) {
    std::string failed;
    if (const std::string why = one->Commit(failed); !why.empty()) return tool.Fail(failed, why);
  }
  return 0;
}

int Run(int argc, char** argv) {
  // The DICOM library's notes (the JPEG-LS encoder's on every image) go where the program's log
  // goes; this tool has none, so its output is its own.
  RouteDicomLibraryMessages();
  if (tool.AnswersHelp(argc, argv)) return 0;
  Options options;
  if (const std::string wrong = ReadOptions(argc, argv, options); !wrong.empty())
    return tool.WrongUse(wrong);
  if (!options.hostile.empty())
    return WriteAllOrNone({&options.hostile}, [&options] { WriteHostile(options.hostile); });
  if (!options.fuzz_seeds.empty())
    return WriteAllOrNone({&options.fuzz_seeds}, [&options] { WriteFuzzSeeds(options.fuzz_seeds); });
  return WriteAllOrNone({&options.output, &options.base}, [&options] {
    WriteCt(options);
    WriteSeriesSamples(options);
    WriteImportCases(options);
    WriteAssemblyCases(options);
    WriteDamaged(options);
    WriteScanDescriptions(options);
  });
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
