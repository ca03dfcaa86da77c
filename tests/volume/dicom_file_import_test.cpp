// Reading DICOM files from disk into the import tree: what is filed and what is skipped with its
// reason in a folder of mixed and damaged files, and files written by real scanners.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <algorithm>
#include <map>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

#include "core/log_capture.h"
#include "support/TempFolder.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomSeries.h"
#include "volume/ImportDicomStudy.h"
#include "dicom_samples/SyntheticDicom.h"

namespace dicom_file_import_test {

namespace {
SliceSpec Slice(int index) {
  SliceSpec spec;
  spec.sopUid = "4.4." + std::to_string(index);
  spec.position = "0\\0\\" + std::to_string(index * 2.5);
  spec.values.assign(6, index);
  return spec;
}

void Truncate(const std::string& path, double fraction) {
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, static_cast<uintmax_t>(static_cast<double>(size) * fraction));
}
}  // namespace

TEST(DicomFileImport, FilesEveryDicomFileBelowTheFolderAndSkipsTheRestWithAReason) {
  TempFolder folder;
  WriteDicomFile(folder / "0.dcm", Slice(0));
  std::filesystem::create_directories(folder / "sub/deeper");
  WriteDicomFile(folder / "sub/deeper/1.dcm", Slice(1), EXS_BigEndianExplicit);
  WriteFileWithoutMetaHeader(folder / "sub/2", Slice(2));
  WriteDicomFile(folder / "3.dcm", Slice(3), EXS_LittleEndianImplicit);
  SliceSpec no_uid = Slice(4);
  no_uid.sopUid = "";
  WriteDicomFile(folder / "no-uid.dcm", no_uid);
  folder.WriteFile("readme.txt", "not a DICOM file at all");
  folder.WriteFile("empty.dcm", "");
  WriteDicomFile(folder / "truncated.dcm", Slice(5));
  Truncate(folder / "truncated.dcm", 0.1);
  WriteDicomFile(folder / ".hidden.dcm", Slice(6));
  // A link back up would walk for ever if followed; a link to a file is not followed either.
  std::filesystem::create_directory_symlink(folder.Path(), folder / "sub/loop");
  std::filesystem::create_symlink(folder / "0.dcm", folder / "link.dcm");

  auto directory = std::make_shared<DicomDirectory>();
  std::map<std::string, std::string> skipped;
  const DicomImportCounts counts =
      ImportDicomFolder(directory, folder.Path() + "/", [&](const std::string& path, const std::string& reason) {
        skipped[path.substr(folder.Path().size() + 1)] = reason;
      });
  EXPECT_EQ(counts.filed, 4);
  EXPECT_EQ(counts.skipped, 6);
  // Links are said, one line each: a folder of only links gave no word at all.
  for (const char* name : {"sub/loop", "link.dcm"}) {
    ASSERT_EQ(skipped.count(name), 1u) << name;
    EXPECT_EQ(skipped[name], "a symbolic link, which the import does not follow") << name;
  }
  ASSERT_EQ(skipped.count("no-uid.dcm"), 1u);
  EXPECT_EQ(skipped["no-uid.dcm"], "no SOP Instance UID");
  for (const char* name : {"readme.txt", "empty.dcm", "truncated.dcm"}) {
    ASSERT_EQ(skipped.count(name), 1u) << name;
    EXPECT_EQ(skipped[name], "not a DICOM file") << name << ": the first bytes say so";
  }

  const auto series = directory->FindSeries(Slice(0).seriesUid);
  ASSERT_NE(series, nullptr);
  const FloatVolume::Pointer volume = series->LoadVolume();
  ASSERT_TRUE(volume);
  const auto size = volume->GetLargestPossibleRegion().GetSize();
  ASSERT_EQ(size[2], 4u);
  for (size_t z = 0; z < 4; ++z) EXPECT_EQ(volume->GetBufferPointer()[z * 6 + 5], static_cast<float>(z)) << z;
}

// A folder nested past the longest path the system opens was passed over without a word; it is
// named with the reason now.
TEST(DicomFileImport, AFolderTooDeepToReachIsSaid) {
  TempFolder folder;
  WriteDicomFile(folder / "0.dcm", Slice(0));
  const std::filesystem::path start = std::filesystem::current_path();
  const std::string name(200, 'd');
  constexpr int kDepth = 25;  // 5000 bytes of path, past the 4096 a path may have
  std::filesystem::current_path(folder.Path());
  for (int i = 0; i < kDepth; ++i) {
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
  }
  WriteDicomFile("deep.dcm", Slice(1));
  std::filesystem::current_path(start);

  auto directory = std::make_shared<DicomDirectory>();
  std::vector<std::string> skipped;
  const DicomImportCounts counts =
      ImportDicomFolder(directory, folder.Path(), [&](const std::string& path, const std::string& reason) {
        skipped.push_back(path.substr(0, folder.Path().size()) + " ... " + reason);
      });
  EXPECT_EQ(counts.filed, 1);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_EQ(skipped, std::vector<std::string>{folder.Path() + " ... cannot be read (file name too long)"});

  // The chain is removed from its bottom up, by relative names, as it was made.
  std::filesystem::current_path(folder.Path());
  for (int i = 0; i < kDepth; ++i) std::filesystem::current_path(name);
  std::filesystem::remove("deep.dcm");
  for (int i = 0; i < kDepth; ++i) {
    std::filesystem::current_path("..");
    std::filesystem::remove(name);
  }
  std::filesystem::current_path(start);
}

namespace {
// The calling thread reaches files as an ordinary account while it lives: root's file system
// rights (reading a file of mode 000) go with the file system user, on this thread alone.
class AsOrdinaryAccount {
 public:
  AsOrdinaryAccount() : root_(geteuid() == 0) {
    if (!root_) return;
    setfsgid(kNobody);
    setfsuid(kNobody);
  }
  ~AsOrdinaryAccount() {
    if (!root_) return;
    setfsuid(0);
    setfsgid(0);
  }
  AsOrdinaryAccount(const AsOrdinaryAccount&) = delete;
  AsOrdinaryAccount& operator=(const AsOrdinaryAccount&) = delete;

 private:
  static constexpr unsigned kNobody = 65534;
  const bool root_;
};
}  // namespace

// A pipe or a device node was passed over without a word, a file that could not be opened said
// only "cannot be opened", and a series in a hidden folder vanished uncounted. Every skip now has
// its line with the system's reason, and hidden entries are counted.
TEST(DicomFileImport, EverySkipSaysTheSystemsReasonAndHiddenEntriesAreCounted) {
  TempFolder folder;
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);  // the ordinary account's way in
  WriteDicomFile(folder / "0.dcm", Slice(0));
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0666), 0);  // opened, it would hold the import for ever
  const bool devices = mknod((folder / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // /dev/null
  WriteDicomFile(folder / "locked.dcm", Slice(1));
  std::filesystem::permissions(folder / "locked.dcm", std::filesystem::perms::none);
  WriteDicomFile(folder / "removed.dcm", Slice(2));
  std::filesystem::create_directory(folder / ".series");
  WriteDicomFile(folder / ".series/3.dcm", Slice(3));
  WriteDicomFile(folder / ".4.dcm", Slice(4));

  std::map<std::string, std::string> skipped;
  DicomImportCounts counts;
  {
    AsOrdinaryAccount ordinary;
    auto directory = std::make_shared<DicomDirectory>();
    counts = ImportDicomFolder(
        directory, folder.Path(),
        [&](const std::string& path, const std::string& reason) {
          skipped[path.substr(folder.Path().size() + 1)] = reason;
        },
        [&](const DicomImportProgress& progress) {
          // Gone between the walk and its reading, as a file another program moves away.
          if (!progress.walking && progress.read == 0) std::filesystem::remove(folder / "removed.dcm");
          return true;
        });
  }
  const std::map<std::string, std::string> expected_reasons = {
      {"pipe", "not a regular file"},
      {"device", "not a regular file"},
      {"locked.dcm", "cannot be opened (permission denied)"},
      {"removed.dcm", "cannot be opened (no such file or directory)"},
  };
  for (const auto& [name, reason] : expected_reasons) {
    if (name == "device" && !devices) continue;  // making a device node takes root
    ASSERT_EQ(skipped.count(name), 1u) << name;
    EXPECT_EQ(skipped[name], reason) << name;
  }
  EXPECT_EQ(counts.filed, 1);
  EXPECT_EQ(counts.skipped, devices ? 4 : 3);
  EXPECT_EQ(counts.hidden, 2) << "the hidden folder and the hidden file";
  EXPECT_FALSE(counts.stopped);
}

// A walk of many files could not be left: a close waited for all of it. The watch stops it at once,
// in the walk as in the reading, and the files read so far stay filed.
TEST(DicomFileImport, TheWatchStopsTheWalkAndTheReading) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  for (int i = 0; i < 6; ++i) WriteDicomFile(folder / ("sub/" + std::to_string(i) + ".dcm"), Slice(i));
  struct Case {
    bool stop_while_walking;
    int32_t filed;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 2}}) {
    auto directory = std::make_shared<DicomDirectory>();
    int32_t last_found = 0;
    const DicomImportCounts counts =
        ImportDicomFolder(directory, folder.Path(), nullptr, [&](const DicomImportProgress& progress) {
          last_found = progress.found;
          return c.stop_while_walking ? progress.found < 3 : progress.walking || progress.read < 2;
        });
    EXPECT_TRUE(counts.stopped) << c.stop_while_walking;
    EXPECT_EQ(counts.filed, c.filed) << c.stop_while_walking;
    EXPECT_EQ(last_found, c.stop_while_walking ? 3 : 6) << c.stop_while_walking;
  }
}

// A name of bytes that are no UTF-8 went into the log as they were, in the library's lines about a
// damaged file; it is escaped there as everywhere else.
TEST(DicomFileImport, NamesThatAreNoUtf8AreEscapedInTheLog) {
  TempFolder folder;
  WriteFileWithoutMetaHeader(folder / "repeated.dcm", Slice(1));
  std::ifstream in(folder / "repeated.dcm", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string first_element = bytes.substr(0, 12);
  folder.WriteFile("caf\xE9.dcm", first_element + first_element + bytes);  // the library warns of the repeat

  LogCapture log;
  ImportDicomFolder(std::make_shared<DicomDirectory>(), folder.Path());
  const std::vector<std::string> lines = log.Messages();
  const auto names_it = [](const std::string& line) { return line.find("caf\\xE9.dcm") != std::string::npos; };
  EXPECT_GE(std::count_if(lines.begin(), lines.end(), names_it), 1);
  for (const std::string& line : lines) EXPECT_EQ(line.find('\xE9'), std::string::npos) << line;
}

// Values longer than the read limit are read from the file when first used. A file cut after it
// was filed gave an all-zero plane of an offered volume; now the series is refused, naming it.
TEST(DicomFileImport, AFileCutAfterFilingRefusesTheSeries) {
  TempFolder folder;
  SliceSpec spec = Slice(0);
  spec.columns = spec.rows = 64;
  spec.values.assign(64 * 64, 7);
  WriteDicomFile(folder / "cut.dcm", spec);
  auto directory = std::make_shared<DicomDirectory>();
  ASSERT_EQ(ReadDicomFile(directory, folder / "cut.dcm"), "");
  Truncate(folder / "cut.dcm", 0.6);
  const auto series = directory->FindSeries(spec.seriesUid);
  ASSERT_NE(series, nullptr);
  std::string refusal;
  EXPECT_FALSE(series->LoadVolume(nullptr, &refusal));
  EXPECT_EQ(refusal, folder / "cut.dcm" + ": pixel data missing or damaged");
}

// An object sent again to the receiver replaces its file, which is then read again: it was skipped
// as "the same SOP Instance UID as" itself. Now it is said to be read again and stays filed, once;
// another file of the same object is still skipped, naming the one kept.
TEST(DicomFileImport, AFileReadAgainIsNoRepeatOfItself) {
  TempFolder folder;
  WriteDicomFile(folder / "1.dcm", Slice(1));
  WriteDicomFile(folder / "copy.dcm", Slice(1));
  const std::string first = folder / "1.dcm";
  const std::string copy = folder / "copy.dcm";
  auto directory = std::make_shared<DicomDirectory>();
  LogCapture log;
  ASSERT_EQ(ReadDicomFile(directory, first), "");
  EXPECT_EQ(ReadDicomFile(directory, first), "") << "filed from that file already";
  EXPECT_EQ(ReadDicomFile(directory, copy), "the same SOP Instance UID as " + first + ", which is kept");
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"Read " + first + " again: its object is filed from this file already",
                                      "Skipped " + copy + ": the same SOP Instance UID as " + first + ", which is kept"}));
  const auto series = directory->FindSeries(Slice(1).seriesUid);
  ASSERT_NE(series, nullptr);
  const FloatVolume::Pointer volume = series->LoadVolume();
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 1u) << "one image";
}

// Files from real scanners, shipped with Debian's pydicom: each is one image, and its values
// keep their range (a CT in Hounsfield units reaches far beyond 0..255).
TEST(DicomFileImport, ScannerFilesBecomeOneImageVolumesWithTheirValueRange) {
  const std::string folder = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
  struct Case {
    const char* file;
    size_t columns, rows;
  };
  std::vector<float> mr_values;
  for (const Case& c : {Case{"CT_small.dcm", 128, 128}, Case{"MR_small.dcm", 64, 64}, Case{"MR_small_RLE.dcm", 64, 64},
                        Case{"MR_small_jpeg_ls_lossless.dcm", 64, 64}, Case{"MR_small_jp2klossless.dcm", 64, 64}}) {
    const std::string path = folder + c.file;
    ASSERT_TRUE(std::filesystem::exists(path)) << path << ": scripts/setup.sh installs python3-pydicom";
    auto directory = std::make_shared<DicomDirectory>();
    ASSERT_EQ(ReadDicomFile(directory, path), "") << c.file;
    const auto patient = directory->GetChildren().at(0);
    const auto series = patient->GetChildren().at(0)->GetChildren().at(0);
    const FloatVolume::Pointer volume = series->LoadVolume();
    ASSERT_TRUE(volume) << c.file;
    const auto size = volume->GetLargestPossibleRegion().GetSize();
    EXPECT_EQ(size[0], c.columns) << c.file;
    EXPECT_EQ(size[1], c.rows) << c.file;
    EXPECT_EQ(size[2], 1u) << c.file;
    const float* begin = volume->GetBufferPointer();
    const float* end = begin + size[0] * size[1];
    const float low = *std::min_element(begin, end), high = *std::max_element(begin, end);
    EXPECT_LT(low, high) << c.file;
    EXPECT_GT(high - low, 255.0f) << c.file << ": " << low << ".." << high;
    if (std::string(c.file).rfind("MR_small", 0) == 0) {
      if (mr_values.empty())
        mr_values.assign(begin, end);
      else
        EXPECT_EQ(std::vector<float>(begin, end), mr_values) << c.file << " decodes to the uncompressed values";
    }
  }
}

// The DICOM library printed its warnings about damaged files on the console ("W: DcmItem: ...").
// Now the console stays quiet and the program's log names each damaged file once.
TEST(DicomFileImport, DamagedFilesAreNamedOnceInTheLogAndNeverOnTheConsole) {
  TempFolder folder;
  SliceSpec spec = Slice(0);
  spec.columns = spec.rows = 32;
  spec.values.assign(32 * 32, 7);
  WriteDicomFile(folder / "truncated.dcm", spec);
  Truncate(folder / "truncated.dcm", 0.8);
  folder.WriteFile("zeros.dcm", std::string(4096, '\0'));
  folder.WriteFile("notes.txt", "not DICOM\n");
  // A dataset without meta header whose elements repeat: the library warns once per repeat.
  WriteFileWithoutMetaHeader(folder / "repeated.dcm", Slice(1));
  {
    std::ifstream in(folder / "repeated.dcm", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string first_element = bytes.substr(0, 12);
    folder.WriteFile("repeated.dcm", first_element + first_element + first_element + bytes);
  }

  LogCapture log;
  testing::internal::CaptureStderr();
  auto directory = std::make_shared<DicomDirectory>();
  ImportDicomFolder(directory, folder.Path());
  for (const auto& patient : directory->GetChildren())
    for (const auto& study : patient->GetChildren())
      for (const auto& series : study->GetChildren()) series->LoadVolume();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> lines = log.Messages();
  for (const char* name : {"truncated.dcm", "zeros.dcm", "notes.txt", "repeated.dcm"}) {
    const std::string path = folder / name;
    const auto names_it = [&](const std::string& line) { return line.find(path + ":") != std::string::npos; };
    EXPECT_LE(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return names_it(line) && line.rfind("DICOM library on ", 0) == 0;
              }),
              1)
        << name;
    EXPECT_GE(std::count_if(lines.begin(), lines.end(), names_it), 1) << name;
  }
  const auto library_lines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("DICOM library on ", 0) == 0;
  });
  EXPECT_GE(library_lines, 1) << "the repeated elements are reported";
}

namespace {
std::string Little16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string Little32(uint32_t value) { return Little16(value & 0xFFFF) + Little16(value >> 16); }
std::string Tag(uint16_t group, uint16_t element) { return Little16(group) + Little16(element); }
// One explicit little-endian element with a short (2-byte) length.
std::string Element(uint16_t group, uint16_t element, const char* type, const std::string& value) {
  return Tag(group, element) + type + Little16(static_cast<uint16_t>(value.size())) + value;
}
// Preamble, "DICM" and a meta header naming the transfer syntax.
std::string FileStart(const std::string& transfer) {
  const std::string syntax = Element(0x0002, 0x0010, "UI", transfer.size() % 2 ? transfer + '\0' : transfer);
  return std::string(128, '\0') + "DICM" + Element(0x0002, 0x0000, "UL", Little32(syntax.size())) + syntax;
}
const std::string kExplicitLittle = "1.2.840.10008.1.2.1";
const std::string kImplicitLittle = "1.2.840.10008.1.2";

// The bytes as raw deflate data, as a deflated data set holds them.
std::string RawDeflate(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
}  // namespace

// Damaged files whose headers claim huge lengths, nest sequences without end or hold millions of
// empty elements cost the parser unbounded time and stack (the zeros took 98 s and printed a
// warning per 8 bytes). Now each is refused with its reason from its element headers.
TEST(DicomFileImport, DamagedStructuresAreRefusedWithTheirReasonAndNothingOnTheConsole) {
  TempFolder folder;
  const std::string character_set = Element(0x0008, 0x0005, "CS", "ISO_IR 100");
  std::string garbage(1 << 20, '\0');
  uint32_t state = 12345;
  for (char& byte : garbage) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  std::string bomb = FileStart(kExplicitLittle) + character_set;
  for (int level = 0; level < 100000; ++level)
    bomb += Tag(0x0008, 0x1140) + "SQ" + Little16(0) + Little32(0xFFFFFFFF) + Tag(0xFFFE, 0xE000) + Little32(0xFFFFFFFF);
  std::string empty_elements = FileStart(kImplicitLittle) + Tag(0x0008, 0x0005) + Little32(10) + "ISO_IR 100";
  empty_elements += std::string(8 << 20, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The library reads the meta header to the end its group length states, over an element of
  // another group; the check stopped at that element and took the deflated data set for plain
  // bytes, so its value of 1 GB reached the library.
  const std::string meta = Element(0x0001, 0x0000, "UL", Little32(0)) +
                           Element(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1.99");
  const std::string meta_over_another_group =
      std::string(128, '\0') + "DICM" + Element(0x0002, 0x0000, "UL", Little32(meta.size())) + meta +
      RawDeflate(character_set + Tag(0x0009, 0x0010) + "OB" + Little16(0) + Little32(1u << 30) + std::string(1024, '\0'));
  // A group length past the file's end has the library read every element as the meta header's,
  // and it reads a sequence there as it does in the data set: the check, which skipped the meta
  // header's values, let nesting of defined lengths reach the library's recursion.
  std::string nesting_in_meta_header =
      std::string(128, '\0') + "DICM" + Element(0x0002, 0x0000, "UL", Little32(0x7FFFFFFF)) +
      Element(0x0002, 0x0010, "UI", kExplicitLittle + '\0') + character_set;
  constexpr uint32_t kLevels = 100000;
  for (uint32_t level = 0; level < kLevels; ++level)  // each level a sequence of one item: 20 bytes
    nesting_in_meta_header += Tag(0x0008, 0x1140) + "SQ" + Little16(0) +
                              Little32((kLevels - level) * 20 - 12) + Tag(0xFFFE, 0xE000) +
                              Little32((kLevels - level) * 20 - 20);
  const Case cases[] = {
      {"zeros", std::string(64 << 20, '\0'), "not a DICOM file"},
      {"sequences within the meta header's group length", nesting_in_meta_header,
       "damaged DICOM file (element (0008,1140) at byte 190 of the meta header is a sequence or of "
       "undefined "
       "length)"},
      {"a meta header over an element of another group", meta_over_another_group,
       "damaged DICOM file (element (0009,0010) at byte 18 holds 1073741824 bytes, more than the "
       "64 MB"},
      // Parsing stops at the first garbage tag above the pixel data's, before any UID.
      {"garbage after the first element", FileStart(kExplicitLittle) + character_set + garbage,
       "no SOP Instance UID"},
      {"empty elements after the first", empty_elements,
       "damaged DICOM file (more than 500000 elements before the image data)"},
      {"sequence nesting bomb", bomb, "damaged DICOM file (sequences nested more than 64 deep)"},
      {"a huge length",
       FileStart(kExplicitLittle) + character_set + Tag(0x0008, 0x0016) + "UN" + Little16(0) +
           Little32(0xFFFFFFF0) + "1.2",
       "damaged DICOM file (element (0008,0016) at byte "},
      {"a sequence cut short",
       FileStart(kImplicitLittle) + Tag(0x0008, 0x1140) + Little32(0xFFFFFFFF) +
           Tag(0xFFFE, 0xE000) + Little32(0xFFFFFFFF) + Tag(0x0008, 0x1150) + Little32(4),
       "damaged DICOM file (element (0008,1150) at byte "},
  };
  LogCapture log;
  testing::internal::CaptureStderr();
  std::vector<std::string> reasons;
  for (const Case& c : cases) {
    folder.WriteFile(c.name, c.bytes);
    auto directory = std::make_shared<DicomDirectory>();
    reasons.push_back(ReadDicomFile(directory, folder / c.name));
    EXPECT_TRUE(directory->GetChildren().empty()) << c.name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> lines = log.Messages();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reasons[i].rfind(cases[i].reason, 0), 0u) << cases[i].name << ": " << reasons[i];
    const std::string told = "Skipped " + folder / cases[i].name + ": " + reasons[i];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << told;
  }
}

// Nested sequences as real objects carry them, in each encoding and with defined or undefined
// lengths, are walked through and filed.
TEST(DicomFileImport, RealSequenceNestingPassesTheStructureCheck) {
  TempFolder folder;
  for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
    for (const E_EncodingType lengths : {EET_ExplicitLength, EET_UndefinedLength}) {
      const std::string name = std::to_string(static_cast<int>(syntax)) + "-" + std::to_string(static_cast<int>(lengths));
      SliceSpec spec = Slice(0);
      spec.sopUid += "." + std::to_string(static_cast<int>(syntax)) + std::to_string(static_cast<int>(lengths));
      const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
      DcmItem* item = dataset.get();
      for (int depth = 0; depth < 8; ++depth) {
        DcmItem* child = nullptr;
        ASSERT_TRUE(item->findOrCreateSequenceItem(DCM_ReferencedImageSequence, child, -2).good());
        ASSERT_TRUE(child->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.4").good());
        item = child;
      }
      DcmFileFormat file(dataset.get());
      ASSERT_TRUE(file.saveFile((folder / name).c_str(), syntax, lengths).good()) << name;
      auto directory = std::make_shared<DicomDirectory>();
      EXPECT_EQ(ReadDicomFile(directory, folder / name), "") << name;
    }
}

}  // namespace dicom_file_import_test
