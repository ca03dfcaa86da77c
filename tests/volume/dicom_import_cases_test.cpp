// Series of the kinds real archives hold, each made by the sample generator's writers, through
// the whole import (folder walk, filing, assembly): each gives the true volume (size, spacing,
// value range) or is refused with the reason in the user's words.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "dicom_samples/HostileDicom.h"
#include "dicom_samples/SyntheticDicom.h"
#include "support/TempFolder.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomSeries.h"

namespace dicom_import_cases_test {

namespace {
const std::string kSeries = "1.2.826.0.1.3680043.9.7003.1";

// Slice i of a 16 x 16 series at z = 2 i, its values 1000 i + the pixel's index.
SliceSpec Slice(int i) {
  SliceSpec spec;
  spec.seriesUid = kSeries;
  spec.sopUid = kSeries + "." + std::to_string(i + 1);
  spec.instanceNumber = std::to_string(i + 1);
  spec.position = "-80\\-80\\" + std::to_string(i * 2.0);
  spec.columns = spec.rows = 16;
  for (int v = 0; v < 16 * 16; ++v) spec.values.push_back(1000 * i + v);
  return spec;
}

void WriteSeries(const std::string& folder, int count,
                 const std::function<bool(const std::string&, const SliceSpec&)>& writer,
                 const std::function<void(SliceSpec&)>& adjust = nullptr) {
  for (int i = 0; i < count; ++i) {
    SliceSpec spec = Slice(i);
    if (adjust) adjust(spec);
    ASSERT_TRUE(writer(folder + "/" + std::to_string(i) + ".dcm", spec)) << folder << " " << i;
  }
}

SliceSpec Dose(int part, int frames, const std::string& scaling) {
  SliceSpec dose = Slice(part);
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.position = "-80\\-80\\" + std::to_string(part * 2.5 * frames);
  dose.frames = static_cast<uint16_t>(frames);
  dose.gridFrameOffsets = "0";
  for (int i = 1; i < frames; ++i) dose.gridFrameOffsets += "\\" + std::to_string(i * 2.5);
  dose.doseGridScaling = scaling;
  dose.values.clear();
  for (int i = 0; i < 16 * 16 * frames; ++i) dose.values.push_back(part * 1000 + i / 256);
  return dose;
}

// Writes the slice's dataset once edit has changed what a SliceSpec cannot state.
void WriteEdited(const std::string& path, const SliceSpec& spec,
                 const std::function<void(DcmDataset&)>& edit,
                 E_TransferSyntax syntax = EXS_LittleEndianExplicit) {
  const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
  edit(*dataset);
  ASSERT_TRUE(WriteDicomFile(path, *dataset, syntax)) << path;
}

void WritePlain(const std::string& folder, int count,
                const std::function<void(SliceSpec&)>& adjust = nullptr) {
  WriteSeries(
      folder, count,
      [](const std::string& path, const SliceSpec& spec) { return WriteDicomFile(path, spec); },
      adjust);
}

// Slices 2.5 mm apart, for the cases that leave some out.
void SpreadBy2_5(SliceSpec& spec) {
  spec.position = "-80\\-80\\" + std::to_string((std::stoi(spec.instanceNumber) - 1) * 2.5);
}

// A deflated data set's start: its character set, then the elements that follow in the file.
std::string DeflatedStart(const std::string& then) {
  return std::string(
             "\x08\x00\x05\x00"
             "CS"
             "\x0A\x00"
             "ISO_IR 100",
             18) +
         then;
}

// Writes the file at `path` and cuts it where the element with that tag begins (group and
// element little-endian), so that it ends exactly between two elements.
void CutBeforeTag(const std::string& path, uint16_t group, uint16_t element) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string tag{static_cast<char>(group & 0xFF), static_cast<char>(group >> 8),
                        static_cast<char>(element & 0xFF), static_cast<char>(element >> 8)};
  const size_t at = bytes.find(tag, 132);
  ASSERT_NE(at, std::string::npos) << path;
  std::filesystem::resize_file(path, at);
}

using SliceWriter = std::function<bool(const std::string&, const SliceSpec&)>;
// Cuts one frame's codestream into fragments.
using FrameCut = std::function<std::vector<std::vector<uint8_t>>(const uint8_t* bytes, size_t length)>;

// Replaces the fragment of frame `frame` (counted from 0) by the pieces it gives.
using FrameEdit = std::function<std::vector<std::vector<uint8_t>>(size_t frame, const uint8_t* bytes, size_t length)>;

// The compressed file `write` makes (one fragment per frame), each frame's fragment replaced as
// `edit` says, after an empty offset table.
SliceWriter WithFramesEdited(bool (*write)(const std::string&, const SliceSpec&), const FrameEdit& edit) {
  return [write, edit](const std::string& path, const SliceSpec& spec) {
    DcmFileFormat file;
    E_TransferSyntax syntax = EXS_Unknown;
    std::vector<std::vector<uint8_t>> frames;
    if (!ReadWrittenFragments(path, spec, write, file, syntax, frames)) return false;
    std::vector<std::vector<uint8_t>> pieces;
    for (size_t frame = 0; frame < frames.size(); ++frame)
      for (std::vector<uint8_t>& piece : edit(frame, frames[frame].data(), frames[frame].size()))
        pieces.push_back(std::move(piece));
    return WriteEncapsulatedFile(path, *file.getDataset(), syntax, pieces);
  };
}

// Each frame's fragment cut as `cut` says.
SliceWriter Refragmented(bool (*write)(const std::string&, const SliceSpec&), const FrameCut& cut) {
  return WithFramesEdited(write, [cut](size_t, const uint8_t* bytes, size_t length) { return cut(bytes, length); });
}

// The RLE file `spec` describes, with frame `frame`'s fragment changed by `change`.
SliceWriter RleWithFrameChanged(size_t frame, const std::function<void(std::vector<uint8_t>&)>& change) {
  return WithFramesEdited(WriteRleFile, [frame, change](size_t at, const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> fragment(bytes, bytes + length);
    if (at == frame) change(fragment);
    return std::vector<std::vector<uint8_t>>{fragment};
  });
}

// Sets the RLE header's offset of segment `segment` (counted from 0); `past` is added to the
// fragment's length when `offset` is 0.
std::function<void(std::vector<uint8_t>&)> SegmentOffset(size_t segment, uint32_t offset, uint32_t past = 0) {
  return [=](std::vector<uint8_t>& fragment) {
    const uint32_t value = offset != 0 ? offset : static_cast<uint32_t>(fragment.size()) + past;
    for (size_t b = 0; b < 4; ++b) fragment[4 * (segment + 1) + b] = static_cast<uint8_t>(value >> (8 * b));
  };
}

// Fragments of two bytes each: a frame's codestream may span any number of fragments.
std::vector<std::vector<uint8_t>> TwoBytePieces(const uint8_t* bytes, size_t length) {
  std::vector<std::vector<uint8_t>> pieces;
  for (size_t at = 0; at < length; at += 2) pieces.push_back({bytes[at], bytes[at + 1]});
  return pieces;
}

// Three fragments, the first at least 64 bytes (an RLE frame's header must lie in its first).
std::vector<std::vector<uint8_t>> ThreePieces(const uint8_t* bytes, size_t length) {
  const size_t first = std::max<size_t>(64, length / 3) & ~size_t{1};
  const size_t second = first + ((length - first) / 2 & ~size_t{1});
  return {{bytes, bytes + first}, {bytes + first, bytes + second}, {bytes + second, bytes + length}};
}

// An RLE file whose frame `frame` has its last segment (the samples' low bytes) coded as literal
// runs that stop `missing` bytes short of a plane, every frame then cut in three fragments; with
// `one_more`, a copy of the frame's header follows it as one more fragment.
SliceWriter RleSplitWithLastSegmentShort(size_t frame, size_t missing, bool one_more = false) {
  return [=](const std::string& path, const SliceSpec& spec) {
    const size_t plane = static_cast<size_t>(spec.rows) * spec.columns;
    const FrameEdit edit = [&](size_t at, const uint8_t* bytes, size_t length) {
      std::vector<uint8_t> coded(bytes, bytes + length);
      if (at != frame) return ThreePieces(coded.data(), coded.size());
      const uint8_t* offset = coded.data() + 4 * coded[0];
      coded.resize(offset[0] | offset[1] << 8 | offset[2] << 16 | static_cast<uint32_t>(offset[3]) << 24);
      const size_t kept = plane - missing;
      for (size_t p = 0; p < kept; p += 128) {
        const size_t run = std::min<size_t>(128, kept - p);
        coded.push_back(static_cast<uint8_t>(run - 1));
        for (size_t i = 0; i < run; ++i) coded.push_back(static_cast<uint8_t>(spec.values[at * plane + p + i] & 0xFF));
      }
      std::vector<std::vector<uint8_t>> pieces = ThreePieces(coded.data(), coded.size());
      if (one_more) pieces.emplace_back(coded.begin(), coded.begin() + 64);
      return pieces;
    };
    return WithFramesEdited(WriteRleFile, edit)(path, spec);
  };
}

// The RLE file `spec` describes with each frame cut into fragments of odd length (`first` bytes,
// then `rest` bytes each, the last what is left), as the file states them: the library reads
// each with a zero byte of its own after it.
SliceWriter RleInOddFragments(size_t first, size_t rest) {
  return [=](const std::string& path, const SliceSpec& spec) {
    std::vector<uint32_t> lengths;  // of the fragments as written, each odd one padded
    const FrameEdit cut = [&](size_t, const uint8_t* bytes, size_t length) {
      std::vector<std::vector<uint8_t>> pieces;
      for (size_t at = 0; at < length;) {
        const size_t take = std::min(length - at, at == 0 ? first : rest);
        pieces.emplace_back(bytes + at, bytes + at + take);
        lengths.push_back(static_cast<uint32_t>(take));
        at += take;
      }
      return pieces;
    };
    if (!WithFramesEdited(WriteRleFile, cut)(path, spec)) return false;
    // The fragments are the file's last items: each states its odd length and loses its pad byte.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string item("\xFE\xFF\x00\xE0", 4);
    size_t at = bytes.find(item, bytes.find(std::string("\xE0\x7F\x10\x00", 4))) + 8;  // past the offset table
    for (const uint32_t length : lengths) {
      at = bytes.find(item, at);
      if (at == std::string::npos) return false;
      for (size_t b = 0; b < 4; ++b) bytes[at + 4 + b] = static_cast<char>(length >> (8 * b));
      at += 8 + length;
      if (length % 2 != 0) bytes.erase(at, 1);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
  };
}

// A JPEG 2000 slice whose meta header names another transfer syntax, such as one the library
// does not know.
void WriteUnderTransferSyntax(const std::string& path, const SliceSpec& spec, const char* uid) {
  ASSERT_TRUE(WriteJpeg2000File(path, spec)) << path;
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good()) << path;
  file.getMetaInfo()->putAndInsertString(DCM_TransferSyntaxUID, uid);
  ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEG2000LosslessOnly, EET_UndefinedLength, EGL_recalcGL,
                            EPD_noChange, 0, 0, EWM_dontUpdateMeta)
                  .good())
      << path;
}

// Three slices, each with a Modality LUT Sequence of one item: the LUT Descriptor's values and
// the LUT Data's words as given (US up to 32767 words, OW above).
void WriteWithModalityLut(const std::string& folder, const std::vector<Uint16>& descriptor,
                          const std::vector<Uint16>& data, const std::function<void(SliceSpec&)>& adjust = nullptr) {
  for (int i = 0; i < 3; ++i) {
    SliceSpec spec = Slice(i);
    if (adjust) adjust(spec);
    WriteEdited(folder + "/" + std::to_string(i) + ".dcm", spec, [&](DcmDataset& dataset) {
      auto* item = new DcmItem();
      auto* stated = new DcmUnsignedShort(DcmTag(DCM_LUTDescriptor, EVR_US));
      stated->putUint16Array(descriptor.data(), static_cast<unsigned long>(descriptor.size()));
      item->insert(stated);
      DcmElement* held = data.size() <= 32767 ? static_cast<DcmElement*>(new DcmUnsignedShort(DcmTag(DCM_LUTData, EVR_US)))
                                              : new DcmOtherByteOtherWord(DcmTag(DCM_LUTData, EVR_OW));
      held->putUint16Array(data.data(), static_cast<unsigned long>(data.size()));
      item->insert(held);
      auto* sequence = new DcmSequenceOfItems(DCM_ModalityLUTSequence);
      sequence->insert(item);
      dataset.insert(sequence, true);
    });
  }
}

// The words first, first + step, first + 2 step, ...
std::vector<Uint16> Ramp(size_t count, int first, int step) {
  std::vector<Uint16> words(count);
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<Uint16>(first + step * static_cast<int>(i));
  return words;
}

// The text with every mention of the folder and the "/" after it taken out.
std::string WithoutFolder(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find(folder + "/")) != std::string::npos;)
    text.erase(at, folder.size() + 1);
  return text;
}

struct Expected {
  size_t planes = 0;  // 0: no volume
  double z_spacing = 0;
  float low = 0, high = 0;
  // The series' refusal (its end), or "file: reason" of its one file when no series was filed.
  std::string refusal;
  // "file: reason" of a file of a found series that was skipped; paths relative to the folder.
  std::string skipped;
  double z_origin = 0;
  float first_voxel = 0;  // the value of voxel (0, 0, 0)
  // Writes a series whose volume this one must equal in every voxel; none when not given.
  std::function<void(const std::string& folder)> same_as = nullptr;
};

// A six-frame 16 x 16 dose whose voxels differ (0..3998 in a scattered order), so that frames out
// of place or swapped show.
SliceSpec ScatteredDose() {
  SliceSpec dose = Dose(0, 6, "1");
  for (size_t i = 0; i < dose.values.size(); ++i) dose.values[i] = static_cast<int32_t>(i * 37 % 4001);
  return dose;
}

void WriteScatteredDose(const std::string& folder, const SliceWriter& write) {
  ASSERT_TRUE(write(folder + "/dose.dcm", ScatteredDose())) << folder;
}

void WritePlainScatteredDose(const std::string& folder) {
  WriteScatteredDose(folder, [](const std::string& path, const SliceSpec& spec) { return WriteDicomFile(path, spec); });
}

// The volume the folder's one series loads to; empty when it gives none.
FloatVolume::Pointer LoadOnlySeries(const std::string& folder) {
  auto directory = std::make_shared<DicomDirectory>();
  ImportDicomFolder(directory, folder, nullptr);
  const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(kSeries);
  return series ? series->LoadVolume(nullptr, nullptr) : nullptr;
}
}  // namespace

TEST(DicomImportCases, EachSeriesGivesItsTrueVolumeOrItsRefusal) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
    Expected expected;
  };
  const Case cases[] = {
      {"one object twice (a copy in a subfolder)",
       [](const std::string& folder) {
         WriteSeries(folder, 3, [](const std::string& path, const SliceSpec& spec) {
           return WriteDicomFile(path, spec);
         });
         std::filesystem::create_directory(folder + "/again");
         std::filesystem::copy_file(folder + "/1.dcm", folder + "/again/1.dcm");
       },
       {3, 2.0, 0, 2255, "", "again/1.dcm: the same SOP Instance UID as 1.dcm, which is kept"}},
      // Two different objects under one SOP Instance UID: the one met first in the folder listing
      // was kept, so the volume changed with the file system. The path that sorts first is kept.
      {"two different objects under one SOP Instance UID",
       [](const std::string& folder) {
         WritePlain(folder, 3);
         SliceSpec other = Slice(2);
         for (int32_t& value : other.values) value += 5000;
         std::filesystem::create_directory(folder + "/b");
         std::filesystem::create_directory(folder + "/a");
         ASSERT_TRUE(WriteDicomFile(folder + "/b/2.dcm", other));
         std::filesystem::rename(folder + "/2.dcm", folder + "/a/2.dcm");
       },
       {3, 2.0, 0, 2255, "", "b/2.dcm: the same SOP Instance UID as a/2.dcm, which is kept"}},
      {"four images at one position",
       [](const std::string& folder) {
         WriteSeries(
             folder, 4, [](const std::string& path, const SliceSpec& spec) { return WriteDicomFile(path, spec); },
             [](SliceSpec& spec) { spec.position = "-80\\-80\\12.5"; });
       },
       {0, 0, 0, 0, "four images at position z = 12.5 mm", ""}},
      // Three copies of one picture without position or orientation became a three-plane volume;
      // without a position the coincidence check named "z = 0 mm".
      {"three images without position or orientation",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.position = spec.orientation = ""; });
       },
       {0, 0, 0, 0,
        "/0.dcm: its position (Image Position (Patient)) is not stated, so its place in the series "
        "is not known",
        ""}},
      {"three images with an orientation but no position",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.position = ""; });
       },
       {0, 0, 0, 0,
        "/0.dcm: its position (Image Position (Patient)) is not stated, so its place in the series "
        "is not known",
        ""}},
      {"one image without position or orientation",
       [](const std::string& folder) {
         WritePlain(folder, 1, [](SliceSpec& spec) { spec.position = spec.orientation = ""; });
       },
       {1, 2.0, 0, 255, "", ""}},
      {"two multi-frame dose files",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDicomFile(folder + "/b.dcm", Dose(1, 10, "0.01")));
         ASSERT_TRUE(WriteDicomFile(folder + "/a.dcm", Dose(0, 10, "0.01")));
       },
       {20, 2.5, 0, 10.09f, "", ""}},
      {"a single-frame dose with scaling 1e-6",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 1, "1e-6");
         dose.sliceThickness = "2";
         dose.gridFrameOffsets = "";
         dose.values.assign(16 * 16, 50000);
         dose.values[0] = 0;
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {1, 2.0, 0, 0.05f, "", ""}},
      // A series with an image taken out of its middle was spread evenly over the gap, every plane
      // after it misplaced; it is refused now, naming the gap.
      {"one image taken out of the middle",
       [](const std::string& folder) {
         WriteSeries(
             folder, 6,
             [](const std::string& path, const SliceSpec& spec) {
               return WriteDicomFile(path, spec);
             },
             [](SliceSpec& spec) {
               spec.position =
                   "-80\\-80\\" + std::to_string((std::stoi(spec.instanceNumber) - 1) * 2.5);
             });
         std::filesystem::remove(folder + "/3.dcm");
       },
       {0, 0, 0, 0, "an image is missing between z = 5 mm and z = 10 mm", ""}},
      // Only the first of two gaps was named.
      {"two images taken out at two places",
       [](const std::string& folder) {
         WritePlain(folder, 8, SpreadBy2_5);
         std::filesystem::remove(folder + "/2.dcm");
         std::filesystem::remove(folder + "/5.dcm");
       },
       {0, 0, 0, 0,
        "an image is missing between z = 2.5 mm and z = 7.5 mm; an image is missing between z = 10 "
        "mm and z = 15 mm",
        ""}},
      {"positions a table left slightly uneven",
       [](const std::string& folder) {
         static const char* const kZ[] = {"0", "2.004", "3.998", "6.015", "8"};
         WriteSeries(
             folder, 5,
             [](const std::string& path, const SliceSpec& spec) {
               return WriteDicomFile(path, spec);
             },
             [](SliceSpec& spec) {
               spec.position = std::string("-80\\-80\\") + kZ[std::stoi(spec.instanceNumber) - 1];
             });
       },
       {5, 2.0, 0, 4255, "", ""}},
      {"a dose grid with a frame offset left out",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 5, "0.01");
         dose.gridFrameOffsets = "0\\2.5\\5\\10\\12.5";
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {0, 0, 0, 0, "dose.dcm: a frame is missing between z = 5 mm and z = 10 mm", ""}},
      {"a dose grid whose frames lie closer than its slice thickness",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 4, "0.01");
         dose.sliceThickness = "3";
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {4, 2.5, 0, 0.03f, "", ""}},
      // Frame offsets that decrease gave the volume a negative slice spacing, its planes in file
      // order.
      {"a dose grid whose frame offsets decrease",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 4, "0.01");
         dose.gridFrameOffsets = "0\\-2.5\\-5\\-7.5";
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {4, 2.5, 0, 0.03f, "", "", -7.5, 0.03f}},
      // A damaged Number of Frames ("1A") was read as 1: one of the dose's 15 frames, silently.
      {"a dose whose Number of Frames reads 1A",
       [](const std::string& folder) {
         WriteEdited(folder + "/dose.dcm", Dose(0, 15, "0.01"), [](DcmDataset& dataset) {
           dataset.putAndInsertString(DCM_NumberOfFrames, "1A");
         });
       },
       {0, 0, 0, 0, "dose.dcm: its Number of Frames \"1A\" is not a whole number", ""}},
      // 32-bit samples in Explicit VR Big Endian were swapped as 16-bit words: a dose of 0.7 to
      // 0.71 Gy came out as thousands.
      {"a 32-bit dose in Explicit VR Big Endian",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 5, "0.00001");
         dose.bitsAllocated = dose.bitsStored = 32;
         for (int32_t& value : dose.values) value += 70000;
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose, EXS_BigEndianExplicit));
       },
       {5, 2.5, 0.7f, 0.70004f, "", "", 0, 0.7f}},
      // Pixel data read from a big-endian file again after it was let go kept the file's byte
      // order.
      {"a 16-bit series in Explicit VR Big Endian",
       [](const std::string& folder) {
         WriteSeries(folder, 3, [](const std::string& path, const SliceSpec& spec) {
           return WriteDicomFile(path, spec, EXS_BigEndianExplicit);
         });
       },
       {3, 2.0, 0, 2255, "", ""}},
      // Pixel Spacing or Slice Thickness missing reached the registration library, whose raw error
      // ("A spacing of 0 is not allowed") named no file.
      {"images without pixel spacing",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.pixelSpacing = ""; });
       },
       {0, 0, 0, 0, "/0.dcm: its pixel spacing is not stated", ""}},
      {"an image without slice thickness",
       [](const std::string& folder) {
         WritePlain(folder, 1, [](SliceSpec& spec) { spec.sliceThickness = ""; });
       },
       {0, 0, 0, 0, "/0.dcm: its slice thickness is not stated", ""}},
      {"an image whose pixel spacing is zero",
       [](const std::string& folder) {
         WritePlain(folder, 1, [](SliceSpec& spec) { spec.pixelSpacing = "0\\0"; });
       },
       {0, 0, 0, 0, "/0.dcm: its pixel spacing \"0\\0\" is not above zero", ""}},
      // An object without rows or columns (a report filed in the image series) refused the series.
      {"an object without rows or columns among the images",
       [](const std::string& folder) {
         WritePlain(folder, 3);
         WriteEdited(folder + "/report.dcm", Slice(3), [](DcmDataset& dataset) {
           for (const DcmTagKey& tag : {DCM_Rows, DCM_Columns, DCM_PixelData})
             delete dataset.remove(tag);
         });
       },
       {3, 2.0, 0, 2255, "", ""}},
      // A YBR_FULL_422 image holds two bytes per pixel, which the size check took for cut data.
      {"a YBR_FULL_422 image",
       [](const std::string& folder) {
         SliceSpec colour = Slice(0);
         colour.rgb = true;
         colour.bitsAllocated = colour.bitsStored = 8;
         colour.values.assign(16 * 16 * 2, 128);
         WriteEdited(folder + "/0.dcm", colour, [](DcmDataset& dataset) {
           dataset.putAndInsertString(DCM_PhotometricInterpretation, "YBR_FULL_422");
           std::vector<Uint8> bytes(16 * 16 * 2, 128);
           dataset.putAndInsertUint8Array(DCM_PixelData, bytes.data(),
                                          static_cast<unsigned long>(bytes.size()));
         });
       },
       {0, 0, 0, 0, "/0.dcm: not a greyscale image (YBR_FULL_422)", ""}},
      {"an RGB image",
       [](const std::string& folder) {
         SliceSpec colour = Slice(0);
         colour.rgb = true;
         colour.bitsAllocated = colour.bitsStored = 8;
         colour.values.assign(16 * 16 * 3, 40);
         ASSERT_TRUE(WriteDicomFile(folder + "/0.dcm", colour));
       },
       {0, 0, 0, 0, "/0.dcm: not a greyscale image (RGB)", ""}},
      {"a deflated series",
       [](const std::string& folder) {
         WriteSeries(folder, 3, [](const std::string& path, const SliceSpec& spec) {
           return WriteDicomFile(path, spec, EXS_DeflatedLittleEndianExplicit);
         });
       },
       {3, 2.0, 0, 2255, "", ""}},
      // A deflated data set was not bounded as a plain one is: 16 KB that inflate to 16 MB of
      // zeros took seconds to parse, a 1 MB file minutes.
      {"a deflated file of zeros",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedFile(folder + "/zeros.dcm", "", 16u << 20));
       },
       {0, 0, 0, 0, "zeros.dcm: not a DICOM file", ""}},
      {"a deflated data set that turns into zeros",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedFile(folder + "/zeros.dcm", DeflatedStart(""), 16u << 20));
       },
       {0, 0, 0, 0,
        "zeros.dcm: damaged DICOM file (more than 500000 elements before the image data)", ""}},
      {"a deflated value that claims more than the data set holds",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedFile(folder + "/long.dcm",
                                       DeflatedStart(std::string("\x09\x00\x10\x00"
                                                                 "OB\0\0"
                                                                 "\x00\x00\x00\x01",
                                                                 12)),
                                       1u << 20));
       },
       {0, 0, 0, 0,
        "long.dcm: damaged DICOM file (element (0009,0010) at byte 18 claims 16777216 bytes, but "
        "only 1048576 follow "
        "its header: cut short or damaged)",
        ""}},
      // Compressed images were sized from their header before their data was weighed: a few
      // kilobytes asked for gigabytes (an offset per frame of 2^31 frames, a decoded frame of 65535
      // x 65535) and stalled the import for tens of seconds, or aborted it. They are refused first.
      {"an RLE dose stating 2147483647 frames",
       [](const std::string& folder) { ASSERT_TRUE(WriteRleDoseOfManyFrames(folder + "/rle.dcm")); },
       {0, 0, 0, 0, "rle.dcm: its Number of Frames \"2147483647\" is more than a volume may hold (65535 planes)", ""}},
      {"an RLE dose of 8192 x 8192 in a few bytes",
       [](const std::string& folder) { ASSERT_TRUE(WriteRleDoseOfSide(folder + "/rle.dcm", 8192)); },
       {0, 0, 0, 0, "rle.dcm: its RLE data holds 72 bytes, fewer than the 2097152 any coding of 1 frame of 8192 x 8192 takes", ""}},
      {"an RLE dose of 65535 x 65535",
       [](const std::string& folder) { ASSERT_TRUE(WriteRleDoseOfSide(folder + "/rle.dcm", 65535)); },
       {0, 0, 0, 0, "rle.dcm: its 65535 x 65535 x 1 image has more pixels than a volume may hold (1073741824)", ""}},
      {"a JPEG-LS image stating 65535 x 65535",
       [](const std::string& folder) { ASSERT_TRUE(WriteHugeJpegLsFile(folder + "/ls.dcm")); },
       {0, 0, 0, 0, "ls.dcm: its 65535 x 65535 x 1 image has more pixels than a volume may hold (1073741824)", ""}},
      {"a JPEG 2000 image stating 100000 frames",
       [](const std::string& folder) { ASSERT_TRUE(WriteJpeg2000OfManyFrames(folder + "/j2k.dcm", 100000)); },
       {0, 0, 0, 0, "j2k.dcm: its Number of Frames \"100000\" is more than a volume may hold (65535 planes)", ""}},
      {"a JPEG 2000 image stating 60000 frames in one fragment",
       [](const std::string& folder) { ASSERT_TRUE(WriteJpeg2000OfManyFrames(folder + "/j2k.dcm", 60000)); },
       {0, 0, 0, 0, "j2k.dcm: its compressed pixel data holds 1 fragment for 60000 frames", ""}},
      // A deflated data set was bounded only by its inflated size (2 GB), its pixel data not at
      // all: a small file cost gigabytes of memory, and pixel data longer than the image was shown.
      {"a deflated slice with 80 MB of values",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedWithLongValue(folder + "/values.dcm", 80u << 20));
       },
       {0, 0, 0, 0,
        "values.dcm: damaged DICOM file (element (0009,1010) at byte 106 holds 83886080 bytes, more than the 64 MB "
        "a deflated data set may hold besides its pixel data)",
        ""}},
      {"a deflated slice whose pixel data holds 1 MB",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedWithLongPixelData(folder + "/pixels.dcm", 1u << 20));
       },
       {0, 0, 0, 0,
        "pixels.dcm: damaged DICOM file (its pixel data at byte 390 holds 1048576 bytes, more than the 512 bytes its "
        "16 x 16 x 1 image of 16-bit samples needs)",
        ""}},
      // The inflater's end was not heeded: a deflated file cut short and padded with zeros became
      // a volume of noise.
      {"a deflated slice cut short and padded with zeros",
       [](const std::string& folder) { ASSERT_TRUE(WriteDeflatedCutAndPadded(folder + "/cut.dcm", 128, 59)); },
       {0, 0, 0, 0, "cut.dcm: the file is cut short", ""}},
      // A meta header whose group length is 0 ends after it for the library, which then reads the
      // rest as a plain data set; the check inflated it as its deflated syntax said, found nothing,
      // and the library's recursion through 15000 nested sequences overflowed the stack.
      {"nested sequences behind a meta header whose group length is 0",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteNestingBehindLyingMetaHeader(folder + "/nesting.dcm", 15000));
       },
       {0, 0, 0, 0, "nesting.dcm: damaged DICOM file (sequences nested more than 64 deep)", ""}},
      // One such file stopped the import of its folder, and the program that reads it at start.
      {"a sound series beside a file of nested sequences behind a lying meta header",
       [](const std::string& folder) {
         WritePlain(folder, 3);
         ASSERT_TRUE(WriteNestingBehindLyingMetaHeader(folder + "/hostile.dcm", 15000));
       },
       {3, 2.0, 0, 2255, "", "hostile.dcm: damaged DICOM file (sequences nested more than 64 deep)"}},
      // The library files each element by searching back from the last: 60000 in descending
      // order took 11 s, 450000 over 120 s. Disorder that costs more than a bound is refused.
      {"60000 empty elements in descending tag order",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDescendingElements(folder + "/descending.dcm", 60000));
       },
       {0, 0, 0, 0,
        "descending.dcm: damaged DICOM file (its elements stand out of tag order: at byte 11674 filing "
        "them would take more than 1000000 steps of search)",
        ""}},
      // The library's getter of a whole multi-valued text reads each value anew, counting all
      // values each time: 128 KB of frame offsets took 9 s, 512 KB over 120 s. It is read once.
      {"a dose whose Grid Frame Offset Vector holds 512 KB",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDoseWithLongFrameOffsets(folder + "/dose.dcm", 512u << 10));
       },
       {2, 2.5, 1, 1, "", "", 0, 1}},
      // The check bounded the pixel data by the second Rows, the library took the first: pixel data
      // of 2048 x 2048 for an image one row high.
      {"a deflated slice stating Rows twice",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDeflatedWithRowsTwice(folder + "/rows.dcm", 2048));
       },
       {0, 0, 0, 0,
        "rows.dcm: damaged DICOM file (its pixel data at byte 402 holds 8388608 bytes, more than the 4096 "
        "bytes its 2048 x 1 x 1 image of 16-bit samples needs)",
        ""}},
      // Compressed data was weighed by its fragment count alone (RLE aside): empty fragments, or
      // the codestream of a blank image, had the decoder allocate the whole image first.
      {"65535 frames of empty JPEG 2000 fragments",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteJpeg2000OfEmptyFragments(folder + "/empty.dcm", 16, 65535));
       },
       {0, 0, 0, 0,
        "empty.dcm: its compressed pixel data holds 0 bytes for 65535 frames of 16 x 16 (33553920 bytes): "
        "more than 100 times smaller than any scan compresses",
        ""}},
      {"a blank JPEG 2000 image of 4096 x 4096",
       [](const std::string& folder) { ASSERT_TRUE(WriteBlankJpeg2000(folder + "/blank.dcm", 4096)); },
       {0, 0, 0, 0,
        "blank.dcm: its compressed pixel data holds 132 bytes for 1 frame of 4096 x 4096 (33554432 bytes): "
        "more than 100 times smaller than any scan compresses",
        ""}},
      {"a JPEG-LS image of 4096 x 4096 in a blank 16 x 16 codestream",
       [](const std::string& folder) { ASSERT_TRUE(WriteJpegLsStatingSide(folder + "/blank.dcm", 4096)); },
       {0, 0, 0, 0,
        "blank.dcm: its compressed pixel data holds 46 bytes for 1 frame of 4096 x 4096 (33554432 bytes): "
        "more than 100 times smaller than any scan compresses",
        ""}},
      // Damaged values still made a volume: planes out of order, a rescale dropped or overflowing,
      // a frame count wrapped to a small one.
      {"an image position of NaN",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "2") spec.position = "-80\\-80\\nan";
         });
       },
       {0, 0, 0, 0, "/1.dcm: its Image Position (Patient) \"-80\\-80\\nan\" is not three numbers", ""}},
      {"an image position of infinity",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "3") spec.position = "-80\\inf\\4";
         });
       },
       {0, 0, 0, 0, "/2.dcm: its Image Position (Patient) \"-80\\inf\\4\" is not three numbers", ""}},
      {"an image position of two values",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "2") spec.position = "-80\\-80";
         });
       },
       {0, 0, 0, 0, "/1.dcm: its Image Position (Patient) \"-80\\-80\" is not three numbers", ""}},
      {"an unreadable Rescale Slope",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleSlope, "1,0");
             dataset.putAndInsertString(DCM_RescaleIntercept, "-1024");
           });
       },
       {0, 0, 0, 0, "/0.dcm: its Rescale Slope \"1,0\" is not a number", ""}},
      {"a Rescale Intercept of 1e400",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.rescaleIntercept = "1e400"; });
       },
       {0, 0, 0, 0, "/0.dcm: its Rescale Intercept \"1e400\" is out of range", ""}},
      {"a 15-frame dose whose Number of Frames reads 2147483648",
       [](const std::string& folder) {
         WriteEdited(folder + "/dose.dcm", Dose(0, 15, "0.01"), [](DcmDataset& dataset) {
           dataset.putAndInsertString(DCM_NumberOfFrames, "2147483648");
         });
       },
       {0, 0, 0, 0, "dose.dcm: its Number of Frames \"2147483648\" is more than a volume may hold (65535 planes)", ""}},
      // Values one step past those checks still made wrong volumes without a word: a position
      // infinite as the float it is kept in put the planes out of order, a rescale past the
      // float's range gave a volume of zeros, a slope of 0 or a slope left out dropped the
      // rescale, a fractional one was cut to whole numbers, a dose scaling of 1e39 gave
      // infinities. Each value is checked as the float the volume keeps it in now.
      {"an image position of 1e308",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "2") spec.position = "-80\\-80\\1e308";
         });
       },
       {0, 0, 0, 0, "/1.dcm: its Image Position (Patient) \"-80\\-80\\1e308\" is out of range", ""}},
      {"a Rescale Slope of 1e38",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleSlope, "1e38");
             dataset.putAndInsertString(DCM_RescaleIntercept, "-1024");
           });
       },
       {0, 0, 0, 0,
        "/0.dcm: its Rescale Slope \"1e38\" and Rescale Intercept \"-1024\" give values out of range "
        "(6.5535e+42 from the stored 65535)",
        ""}},
      {"a Rescale Intercept of 1e300",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.rescaleIntercept = "1e300"; });
       },
       {0, 0, 0, 0, "/0.dcm: its Rescale Intercept \"1e300\" is out of range", ""}},
      {"a Rescale Intercept of 1e30",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) { spec.rescaleIntercept = "1e30"; });
       },
       {0, 0, 0, 0,
        "/0.dcm: its Rescale Slope \"1\" and Rescale Intercept \"1e30\" give every pixel the same value "
        "(1e+30)",
        ""}},
      {"a Rescale Slope of 0",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleSlope, "0");
             dataset.putAndInsertString(DCM_RescaleIntercept, "-1024");
           });
       },
       {0, 0, 0, 0, "/0.dcm: its Rescale Slope \"0\" gives every pixel the same value", ""}},
      {"a Rescale Intercept without a Rescale Slope",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleIntercept, "-1024");
           });
       },
       {3, 2.0, -1024, 1231, "", "", 0, -1024}},
      {"a Rescale Slope without a Rescale Intercept",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleSlope, "2");
           });
       },
       {3, 2.0, 0, 4510, "", ""}},
      {"a fractional Rescale Slope and Intercept",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.putAndInsertString(DCM_RescaleSlope, "0.5");
             dataset.putAndInsertString(DCM_RescaleIntercept, "0.25");
           });
       },
       {3, 2.0, 0.25f, 1127.75f, "", "", 0, 0.25f}},
      {"a Modality LUT of 65536 entries, stated as 0, that reverses the stored values",
       [](const std::string& folder) { WriteWithModalityLut(folder, {0, 0, 16}, Ramp(65536, 65535, -1)); },
       {3, 2.0, 63280, 65535, "", "", 0, 65535}},
      // A Modality LUT that does not hold what its descriptor states was applied as the decoder
      // made do with it: 2 entries held of 4096 stated gave a volume of one or two values without
      // a word. Each such table is refused now, with what it states and holds.
      {"a Modality LUT of 4096 stated entries that holds 2",
       [](const std::string& folder) { WriteWithModalityLut(folder, {4096, 0, 16}, {0, 2}); },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT holds 2 entries, not the 4096 its LUT Descriptor states", ""}},
      {"a Modality LUT of 2 stated entries that holds 4096",
       [](const std::string& folder) { WriteWithModalityLut(folder, {2, 0, 16}, Ramp(4096, 0, 2)); },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT holds 4096 entries, not the 2 its LUT Descriptor states", ""}},
      // Half the stated words read as 8-bit entries two to a word, though 16 bits were stated.
      {"a Modality LUT of 4096 stated 16-bit entries that holds 2048",
       [](const std::string& folder) { WriteWithModalityLut(folder, {4096, 0, 16}, Ramp(2048, 0, 3)); },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT holds 2048 entries, not the 4096 its LUT Descriptor states", ""}},
      // Entries were cut to the bits stated (4095 became 255).
      {"a Modality LUT of 8 bits per entry holding entries up to 4095",
       [](const std::string& folder) { WriteWithModalityLut(folder, {4096, 0, 8}, Ramp(4096, 0, 1)); },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT holds the entry 4095, more than its 8 bits per entry hold", ""}},
      {"a Modality LUT whose first mapped value lies above every 12-bit sample",
       [](const std::string& folder) {
         WriteWithModalityLut(folder, {256, 8192, 16}, Ramp(256, 100, 1), [](SliceSpec& spec) { spec.bitsStored = 12; });
       },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT gives every pixel the same value (100)", ""}},
      // The decoder left the table out and gave the stored values.
      {"a Modality LUT Descriptor of two values",
       [](const std::string& folder) { WriteWithModalityLut(folder, {4096, 0}, Ramp(4096, 0, 2)); },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT's LUT Descriptor \"4096\\0\" is not three numbers", ""}},
      {"a Modality LUT over 32-bit samples",
       [](const std::string& folder) {
         WriteWithModalityLut(folder, {4096, 0, 16}, Ramp(4096, 0, 2), [](SliceSpec& spec) {
           spec.bitsAllocated = spec.bitsStored = 32;
         });
       },
       {0, 0, 0, 0, "/0.dcm: its Modality LUT cannot map samples of 32 bits (at most 16)", ""}},
      // An empty sequence holds no table: the rescale beside it was left to the decoder, which
      // kept its results as whole numbers.
      {"an empty Modality LUT Sequence beside a fractional rescale",
       [](const std::string& folder) {
         for (int i = 0; i < 3; ++i)
           WriteEdited(folder + "/" + std::to_string(i) + ".dcm", Slice(i), [](DcmDataset& dataset) {
             dataset.insert(new DcmSequenceOfItems(DCM_ModalityLUTSequence));
             dataset.putAndInsertString(DCM_RescaleSlope, "0.5");
             dataset.putAndInsertString(DCM_RescaleIntercept, "0.25");
           });
       },
       {3, 2.0, 0.25f, 1127.75f, "", "", 0, 0.25f}},
      {"a dose whose Dose Grid Scaling is 1e39",
       [](const std::string& folder) { ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", Dose(0, 4, "1e39"))); },
       {0, 0, 0, 0, "dose.dcm: its Dose Grid Scaling \"1e39\" is out of range", ""}},
      {"a dose whose Dose Grid Scaling is 1e35",
       [](const std::string& folder) { ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", Dose(0, 4, "1e35"))); },
       {0, 0, 0, 0, "dose.dcm: its Dose Grid Scaling \"1e35\" gives values out of range (6.5535e+39 from the stored 65535)", ""}},
      {"an image whose pixel spacing is 1e39",
       [](const std::string& folder) {
         WritePlain(folder, 1, [](SliceSpec& spec) { spec.pixelSpacing = "1e39\\1e39"; });
       },
       {0, 0, 0, 0, "/0.dcm: its pixel spacing \"1e39\\1e39\" is out of range", ""}},
      // Only the first image's pixel spacing was checked; the volume took it for every plane.
      {"a later image without pixel spacing",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "3") spec.pixelSpacing = "";
         });
       },
       {0, 0, 0, 0, "/2.dcm: its pixel spacing is not stated, unlike the series' \"0.5\\0.75\"", ""}},
      {"a later image of another pixel spacing",
       [](const std::string& folder) {
         WritePlain(folder, 3, [](SliceSpec& spec) {
           if (spec.instanceNumber == "2") spec.pixelSpacing = "0.6\\0.6";
         });
       },
       {0, 0, 0, 0, "/1.dcm: its pixel spacing \"0.6\\0.6\" differs from the series' \"0.5\\0.75\"", ""}},
      // Text from the file reached the terminal with its control bytes.
      {"an escape sequence in a value",
       [](const std::string& folder) {
         WritePlain(folder, 1, [](SliceSpec& spec) { spec.pixelSpacing = "\x1b[2J0\\0"; });
       },
       {0, 0, 0, 0, "/0.dcm: its pixel spacing \"\\x1B[2J0\\0\" is not above zero", ""}},
      // Compressed data of a syntax the import cannot read was called "no pixel data".
      {"an unknown transfer syntax on compressed data",
       [](const std::string& folder) {
         WriteUnderTransferSyntax(folder + "/0.dcm", Slice(0), "1.2.840.10008.1.2.4.201");
       },
       {0, 0, 0, 0, "0.dcm: its transfer syntax 1.2.840.10008.1.2.4.201 is not one the import reads", ""}},
      // A file cut exactly between two elements, before its rows and columns, gave "no images"
      // without naming it.
      {"a file cut exactly before its rows",
       [](const std::string& folder) {
         WritePlain(folder, 1);
         CutBeforeTag(folder + "/0.dcm", 0x0028, 0x0010);
       },
       {0, 0, 0, 0, "/0.dcm states no rows and columns (not images, or cut short)", ""}},
      {"JPEG 2000 images",
       [](const std::string& folder) { WriteSeries(folder, 4, WriteJpeg2000File); },
       {4, 2.0, 0, 3255, "", ""}},
      {"JPEG-LS images",
       [](const std::string& folder) { WriteSeries(folder, 4, WriteJpegLsFile); },
       {4, 2.0, 0, 3255, "", ""}},
      // A frame's fragments were fetched one by one by their number, each fetch walking the list
      // from its start: a frame in 262,000 fragments took minutes. They are joined first.
      {"JPEG 2000 images in fragments of two bytes",
       [](const std::string& folder) { WriteSeries(folder, 4, Refragmented(WriteJpeg2000File, TwoBytePieces)); },
       {4, 2.0, 0, 3255, "", ""}},
      {"JPEG-LS images in fragments of two bytes",
       [](const std::string& folder) { WriteSeries(folder, 4, Refragmented(WriteJpegLsFile, TwoBytePieces)); },
       {4, 2.0, 0, 3255, "", ""}},
      // Multi-frame JPEG-LS and RLE were decoded by the library fetching each fragment by its
      // number, walking the list from an end every time: 65,535 frames took seconds, and a minute
      // and a half in two fragments each. Each frame is now decoded from its own fragments, found
      // in one walk as the library finds them: the volume is the uncompressed one, every voxel.
      {"a multi-frame JPEG-LS dose",
       [](const std::string& folder) { WriteScatteredDose(folder, WriteJpegLsFile); },
       {6, 2.5, 0, 3998, "", "", 0, 0, WritePlainScatteredDose}},
      {"a multi-frame JPEG-LS dose in three fragments per frame",
       [](const std::string& folder) { WriteScatteredDose(folder, Refragmented(WriteJpegLsFile, ThreePieces)); },
       {6, 2.5, 0, 3998, "", "", 0, 0, WritePlainScatteredDose}},
      {"a multi-frame RLE dose",
       [](const std::string& folder) { WriteScatteredDose(folder, WriteRleFile); },
       {6, 2.5, 0, 3998, "", "", 0, 0, WritePlainScatteredDose}},
      {"a multi-frame RLE dose in three fragments per frame",
       [](const std::string& folder) { WriteScatteredDose(folder, Refragmented(WriteRleFile, ThreePieces)); },
       {6, 2.5, 0, 3998, "", "", 0, 0, WritePlainScatteredDose}},
      {"attributes stored as UN",
       [](const std::string& folder) { WriteSeries(folder, 3, WriteUnknownVrFile); },
       {3, 2.0, 0, 2255, "", ""}},
      {"MPEG-2 video",
       [](const std::string& folder) {
         WriteSeries(folder, 1, [](const std::string& path, const SliceSpec& spec) { return WriteMpeg2File(path, spec); });
       },
       {0, 0, 0, 0, "/0.dcm: MPEG-2 video is not an image series", ""}},
      {"a 64 MB file of zeros",
       [](const std::string& folder) {
         std::ofstream(folder + "/zeros.dcm").close();
         std::filesystem::resize_file(folder + "/zeros.dcm", 64u << 20);
       },
       {0, 0, 0, 0, "zeros.dcm: not a DICOM file", ""}},
      {"a text file",
       [](const std::string& folder) { std::ofstream(folder + "/notes.dcm") << "Series notes\n"; },
       {0, 0, 0, 0, "notes.dcm: not a DICOM file", ""}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    c.make(folder.Path());
    auto directory = std::make_shared<DicomDirectory>();
    std::vector<std::string> skipped;
    ImportDicomFolder(directory, folder.Path(),
                      [&](const std::string& path, const std::string& reason) {
                        skipped.push_back(WithoutFolder(path + ": " + reason, folder.Path()));
                      });
    std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(kSeries);
    if (!series) series = directory->FindSeries(kHostileSeriesUid);
    const Expected& e = c.expected;
    if (!series) {
      ASSERT_EQ(e.planes, 0u) << c.what << ": no series";
      EXPECT_EQ(skipped, std::vector<std::string>{e.refusal}) << c.what;
      continue;
    }
    EXPECT_EQ(skipped, e.skipped.empty() ? std::vector<std::string>{} : std::vector<std::string>{e.skipped})
        << c.what;
    // A series is loaded twice, as the receiver's list may: the second load gives the same answer.
    for (const char* load : {"first load", "second load"}) {
      std::string refusal;
      const FloatVolume::Pointer volume = series->LoadVolume(nullptr, &refusal);
      if (e.planes == 0) {
        EXPECT_FALSE(volume) << c.what << ", " << load;
        EXPECT_NE(refusal, "") << c.what;
        EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), e.refusal.size())),
                  e.refusal)
            << c.what << ", " << load;
        continue;
      }
      if (!volume) {
        ADD_FAILURE() << c.what << ", " << load << ": no volume: " << refusal;
        continue;
      }
      const auto size = volume->GetLargestPossibleRegion().GetSize();
      EXPECT_EQ(size[0], 16u) << c.what;
      EXPECT_EQ(size[1], 16u) << c.what;
      EXPECT_EQ(size[2], e.planes) << c.what;
      EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.75) << c.what;
      EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.5) << c.what;
      EXPECT_NEAR(volume->GetSpacing()[2], e.z_spacing, 1e-9) << c.what;
      EXPECT_NEAR(volume->GetOrigin()[2], e.z_origin, 1e-9) << c.what;
      const float* begin = volume->GetBufferPointer();
      const auto [low, high] = std::minmax_element(begin, begin + size[0] * size[1] * size[2]);
      EXPECT_FLOAT_EQ(*low, e.low) << c.what << ", " << load;
      EXPECT_FLOAT_EQ(*high, e.high) << c.what << ", " << load;
      EXPECT_FLOAT_EQ(*begin, e.first_voxel) << c.what;
      if (e.same_as) {
        TempFolder reference;
        e.same_as(reference.Path());
        const FloatVolume::Pointer expected = LoadOnlySeries(reference.Path());
        ASSERT_TRUE(expected) << c.what << ": no reference volume";
        ASSERT_EQ(expected->GetLargestPossibleRegion().GetSize(), size) << c.what;
        EXPECT_TRUE(std::equal(begin, begin + size[0] * size[1] * size[2], expected->GetBufferPointer()))
            << c.what << ", " << load << ": voxels differ from the uncompressed volume";
      }
    }
    EXPECT_EQ(series->GetAttribute(DCM_Modality),
              std::string(c.what).find("dose") != std::string::npos ? "RTDOSE" : "CT")
        << c.what;
  }
}

// The structure check read these bytes otherwise than the library: a meta header in implicit VR
// as explicit, a sequence's delimiter within its stated length (in implicit VR, or stated as UN,
// which the library converts; plain or deflated) as part of one value, Pixel Data stated as SQ as
// pixels, and it stopped at the pixel data where the library reads on. The library then recursed
// through the 12000 nested sequences behind them until the stack overflowed. The check takes every
// such decision from the library now: the nesting is refused, and the same shapes a few levels
// deep, sound objects, are filed.
// A frame of RLE pixel data went to the library's per-frame decoder as it was, which reads where
// its segment offsets point and decodes an empty or cut fragment: the import crashed or gave a
// volume of wrong values. A frame in several fragments whose last segment came short went to the
// library's whole-image decoder, which fills the missing bytes with a warning only: one byte short
// gave one wrong voxel. Now each such file is refused as RLE not decodable, naming it.
// Those checks mirrored the library's decoder, and their neighbours stayed open: a last frame whose
// last segment came short took its last samples from one more fragment after it, and fragments of
// odd length were read with the zero byte the library adds to each. The import decodes RLE with
// its own strict decoder now, and refuses both, at filing (odd fragments) or loading.
TEST(DicomImportCases, DamagedRleFramesAreRefusedByName) {
  const auto cut_to = [](size_t bytes) { return [bytes](std::vector<uint8_t>& fragment) { fragment.resize(bytes); }; };
  // A single-frame 8-bit image: one segment, the last.
  SliceSpec byte_image = Slice(0);
  byte_image.bitsAllocated = byte_image.bitsStored = 8;
  for (size_t i = 0; i < byte_image.values.size(); ++i) byte_image.values[i] = static_cast<int32_t>(i % 251);
  // A six-frame 8-bit dose: one segment a frame, the last.
  SliceSpec byte_dose = ScatteredDose();
  byte_dose.bitsAllocated = byte_dose.bitsStored = 8;
  for (int32_t& value : byte_dose.values) value %= 251;
  SliceSpec word_dose = ScatteredDose();  // 32-bit: four segments a frame
  word_dose.bitsAllocated = word_dose.bitsStored = 32;
  for (int32_t& value : word_dose.values) value *= 70001;
  struct Case {
    const char* what;
    SliceSpec spec;
    SliceWriter write;
  };
  const Case cases[] = {
      {"a single-frame 8-bit image whose one segment starts at 0xFFFFFFF0", byte_image,
       RleWithFrameChanged(0, SegmentOffset(0, 0xFFFFFFF0))},
      {"a second segment at 0x01000000", ScatteredDose(), RleWithFrameChanged(1, SegmentOffset(1, 0x01000000))},
      {"a second segment at 0x7FFFFFF0", ScatteredDose(), RleWithFrameChanged(1, SegmentOffset(1, 0x7FFFFFF0))},
      {"a second segment at 0x80000000", ScatteredDose(), RleWithFrameChanged(1, SegmentOffset(1, 0x80000000))},
      {"a second segment at 0xFFFFFFF0", ScatteredDose(), RleWithFrameChanged(1, SegmentOffset(1, 0xFFFFFFF0))},
      {"a second segment at 0x00010000", ScatteredDose(), RleWithFrameChanged(1, SegmentOffset(1, 0x00010000))},
      {"a second segment 1,000 bytes past its fragment", ScatteredDose(),
       RleWithFrameChanged(1, SegmentOffset(1, 0, 1000))},
      {"the last frame's second segment past its fragment", ScatteredDose(),
       RleWithFrameChanged(5, SegmentOffset(1, 0, 2))},
      {"an empty fragment for the second frame", ScatteredDose(), RleWithFrameChanged(1, cut_to(0))},
      {"an empty fragment for the last frame", ScatteredDose(), RleWithFrameChanged(5, cut_to(0))},
      {"a frame cut to its 64-byte header", byte_dose, RleWithFrameChanged(3, cut_to(64))},
      {"the last frame cut to its 64-byte header", byte_dose, RleWithFrameChanged(5, cut_to(64))},
      {"a frame cut inside its segment", byte_dose, RleWithFrameChanged(2, cut_to(70))},
      {"frames in three fragments, the last one's last segment a byte short", ScatteredDose(),
       RleSplitWithLastSegmentShort(5, 1)},
      {"frames in three fragments, the last one's last segment 20 bytes short", ScatteredDose(),
       RleSplitWithLastSegmentShort(5, 20)},
      {"frames in three fragments, a middle one's last segment 20 bytes short", ScatteredDose(),
       RleSplitWithLastSegmentShort(2, 20)},
      {"8-bit frames in three fragments, the last one's segment a byte short, then one more fragment", byte_dose,
       RleSplitWithLastSegmentShort(5, 1, true)},
      {"frames in three fragments, the last one's last segment a byte short, then one more fragment",
       ScatteredDose(), RleSplitWithLastSegmentShort(5, 1, true)},
      {"32-bit frames in three fragments, the last one's last segment a byte short, then one more fragment",
       word_dose, RleSplitWithLastSegmentShort(5, 1, true)},
      {"frames in a fragment of 173 bytes and one of the rest", ScatteredDose(), RleInOddFragments(173, 1001)},
      {"8-bit frames in fragments of 81 bytes, then 129", byte_dose, RleInOddFragments(81, 129)},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    ASSERT_TRUE(c.write(folder.Path() + "/dose.dcm", c.spec)) << c.what;
    auto directory = std::make_shared<DicomDirectory>();
    std::string refusal;
    ImportDicomFolder(directory, folder.Path(),
                      [&](const std::string& path, const std::string& reason) { refusal = path + ": " + reason; });
    const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(kSeries);
    if (series) {
      EXPECT_FALSE(series->LoadVolume(nullptr, &refusal)) << c.what;
    }
    EXPECT_EQ(WithoutFolder(refusal, folder.Path()), "dose.dcm: RLE not decodable") << c.what;
  }
}

// The import decodes RLE with its own decoder: every sound file, 8-, 16- and 32-bit, a fragment a
// frame or a frame split over several (an empty one among them), gives the plain file's volume. A
// control byte of 128 gives nothing, as DICOM's RLE has it (the library's decoder repeated the
// next byte 129 times).
TEST(DicomImportCases, SoundRleFramesGiveThePlainVolume) {
  const auto with_empty_fragment = [](const uint8_t* bytes, size_t length) {
    std::vector<std::vector<uint8_t>> pieces = ThreePieces(bytes, length);
    pieces.insert(pieces.begin() + 2, std::vector<uint8_t>());
    return pieces;
  };
  const auto with_empty_runs = [](const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> frame(bytes, bytes + length);
    const uint8_t* offset = bytes + 4 * bytes[0];  // the last segment's
    const size_t last = offset[0] | offset[1] << 8 | offset[2] << 16 | static_cast<size_t>(offset[3]) << 24;
    frame.insert(frame.begin() + static_cast<std::ptrdiff_t>(last), {128, 128});
    return std::vector<std::vector<uint8_t>>{frame};
  };
  const auto with_unused_bytes_after_header = [](const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> frame(bytes, bytes + length);
    for (size_t s = 1; s <= frame[0]; ++s) {
      uint8_t* offset = frame.data() + 4 * s;
      const uint32_t moved = (offset[0] | offset[1] << 8 | offset[2] << 16 | static_cast<uint32_t>(offset[3]) << 24) + 2;
      for (size_t b = 0; b < 4; ++b) offset[b] = static_cast<uint8_t>(moved >> (8 * b));
    }
    frame.insert(frame.begin() + 64, {0xAB, 0xCD});
    return std::vector<std::vector<uint8_t>>{frame};
  };
  const std::pair<const char*, SliceWriter> writers[] = {
      {"a fragment a frame", WriteRleFile},
      {"two unused bytes between each header and its first segment",
       Refragmented(WriteRleFile, with_unused_bytes_after_header)},
      {"three fragments a frame", Refragmented(WriteRleFile, ThreePieces)},
      {"three fragments and an empty one a frame", Refragmented(WriteRleFile, with_empty_fragment)},
      {"each last segment opening with two control bytes of 128", Refragmented(WriteRleFile, with_empty_runs)},
  };
  for (const uint16_t bits : {8, 16, 32}) {
    SliceSpec dose = ScatteredDose();
    dose.bitsAllocated = dose.bitsStored = bits;
    for (int32_t& value : dose.values) value = bits == 8 ? value % 251 : bits == 32 ? value * 70001 : value;
    TempFolder plain;
    ASSERT_TRUE(WriteDicomFile(plain.Path() + "/dose.dcm", dose));
    const FloatVolume::Pointer expected = LoadOnlySeries(plain.Path());
    ASSERT_TRUE(expected) << bits << "-bit plain dose";
    const size_t voxels = expected->GetLargestPossibleRegion().GetNumberOfPixels();
    for (const auto& [what, write] : writers) {
      TempFolder folder;
      ASSERT_TRUE(write(folder.Path() + "/dose.dcm", dose)) << bits << "-bit, " << what;
      const FloatVolume::Pointer volume = LoadOnlySeries(folder.Path());
      ASSERT_TRUE(volume) << bits << "-bit, " << what;
      ASSERT_EQ(volume->GetLargestPossibleRegion().GetNumberOfPixels(), voxels) << bits << "-bit, " << what;
      EXPECT_TRUE(std::equal(volume->GetBufferPointer(), volume->GetBufferPointer() + voxels,
                             expected->GetBufferPointer()))
          << bits << "-bit, " << what << ": voxels differ from the plain file's";
    }
  }
}

TEST(DicomImportCases, NestingHiddenFromAnotherReadingIsRefusedAndTheSameShapesShallowAreFiled) {
  const HiddenNesting shapes[] = {HiddenNesting::kBehindImplicitMetaHeader,
                                  HiddenNesting::kBehindDelimitedImplicitSequence,
                                  HiddenNesting::kBehindDelimitedUnSequence,
                                  HiddenNesting::kBehindDelimitedUnSequenceDeflated,
                                  HiddenNesting::kInPixelDataSequence,
                                  HiddenNesting::kAfterPixelData};
  TempFolder folder;
  auto directory = std::make_shared<DicomDirectory>();
  for (const HiddenNesting shape : shapes) {
    const std::string name = folder.Path() + "/" + std::to_string(static_cast<int>(shape));
    ASSERT_TRUE(WriteHiddenNesting(name + "-deep.dcm", shape, 12000));
    EXPECT_EQ(ReadDicomFile(directory, name + "-deep.dcm"), "damaged DICOM file (sequences nested more than 64 deep)")
        << name;
    ASSERT_TRUE(WriteHiddenNesting(name + ".dcm", shape, 8));
    EXPECT_EQ(ReadDicomFile(directory, name + ".dcm"), "") << name;
  }
  const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(kHostileSeriesUid);
  ASSERT_TRUE(series);
  EXPECT_EQ(series->GetChildren().size(), std::size(shapes));
}

}  // namespace dicom_import_cases_test
