#include "core/File.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_files.h"
#include "core/FileHelpers.h"
#include "core/StringHelpers.h"
#include "log_capture.h"
#include "support/SmallFileSystem.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

namespace {
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

void PutUInt32(File& file, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  ASSERT_EQ(file.Put(bytes, 4), BufferResult::Success);
}

// A File loaded from bytes, at position 0, as the readers see their data.
void LoadBytes(File& file, const TempFolder& folder, const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(file.Load(WriteBytes(folder, "loaded.bin", bytes)), BufferResult::Success);
}

void LoadRecord(File& file, const TempFolder& folder, uint32_t block_size, uint32_t text_length,
                const std::vector<uint8_t>& block) {
  File built;
  PutUInt32(built, block_size);
  PutUInt32(built, text_length);
  if (!block.empty()) {
    ASSERT_EQ(built.Put(block.data(), static_cast<uint32_t>(block.size())), BufferResult::Success);
  }
  ASSERT_EQ(built.Save(folder / "record.bin"), BufferResult::Success);
  ASSERT_EQ(file.Load(folder / "record.bin"), BufferResult::Success);
}

std::string Contents(const File& file) { return std::string(file.Data(), file.Data() + file.Size()); }
}  // namespace

TEST(FileGet, ResultsPositionsAndLogLines) {
  TempFolder folder;
  {
    LogCapture log;
    File empty;
    uint8_t byte = 0;
    EXPECT_EQ(empty.Get(0, &byte), BufferResult::NoData);  // also for 0 bytes
    EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|File::Get BufferNoData")));
  }
  File file;
  LoadBytes(file, folder, Bytes({1, 2, 3, 4, 5, 6}));
  LogCapture log;
  uint8_t out[8] = {};
  EXPECT_EQ(file.Get(0, out), BufferResult::Success);
  EXPECT_EQ(file.Position(), 0u);
  EXPECT_EQ(file.Get(2, out), BufferResult::Success);
  EXPECT_EQ(file.Position(), 2u);
  EXPECT_EQ(file.Get(5, out + 2), BufferResult::EndOfBuffer);  // one more than is left
  EXPECT_EQ(file.Position(), 2u);
  EXPECT_EQ(file.Get(4, out + 2), BufferResult::Success);  // exactly what is left
  EXPECT_EQ(file.Position(), 6u);
  EXPECT_THAT(std::vector<uint8_t>(out, out + 6), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(file.Get(0xFFFFFFFFu, out), BufferResult::EndOfBuffer);  // no wrap-around in the check
  EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|File::Get BufferEndOfBuffer"),
                                          MatchesRegex("\\* [0-9]+\\|File::Get BufferEndOfBuffer")));
}

TEST(FilePut, AppendsOverwritesAndGrows) {
  TempFolder folder;
  File grown;
  EXPECT_EQ(grown.Put("abcd", 4), BufferResult::Success);
  EXPECT_EQ(grown.Size(), 4u);
  EXPECT_EQ(grown.Position(), 4u);

  // Position 2 of an 8-byte buffer: bytes 2 to 5 change, the size stays.
  File inside;
  LoadBytes(inside, folder, Bytes({'0', '1', '2', '3', '4', '5', '6', '7'}));
  uint8_t skip[2];
  ASSERT_EQ(inside.Get(2, skip), BufferResult::Success);
  EXPECT_EQ(inside.Put("WXYZ", 4), BufferResult::Success);
  EXPECT_EQ(Contents(inside), "01WXYZ67");
  EXPECT_EQ(inside.Position(), 6u);

  // Position 6 of an 8-byte buffer: 4 bytes grow it to 10.
  EXPECT_EQ(inside.Put("abcd", 4), BufferResult::Success);
  EXPECT_EQ(Contents(inside), "01WXYZabcd");
  EXPECT_EQ(inside.Position(), 10u);

  // A buffer built with Put is read from its start after Rewind.
  inside.Rewind();
  char first[3] = {};
  EXPECT_EQ(inside.Get(2, first), BufferResult::Success);
  EXPECT_STREQ(first, "01");
}

TEST(FilePut, SizeBeyondThirtyTwoBitsIsOutOfMemoryAndChangesNothing) {
  LogCapture log;
  File file;
  ASSERT_EQ(file.Put("ab", 2), BufferResult::Success);
  EXPECT_EQ(file.Put("ab", 0xFFFFFFFFu), BufferResult::OutOfMemory);
  EXPECT_EQ(file.Size(), 2u);
  EXPECT_EQ(file.Position(), 2u);
  EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|File::Put BufferOutOfMemory")));
}

TEST(FileGetString, ReadsRecordsAndRefusesBadOnes) {
  TempFolder folder;
  File file;
  std::string text = "untouched";

  // Block 8, text 3: the first 3 bytes, and the position past the whole block.
  LoadRecord(file, folder, 8, 3, Bytes({'a', 0, 'c', 'd', 'e', 'f', 'g', 'h'}));
  EXPECT_EQ(file.GetString(text), BufferResult::Success);
  EXPECT_EQ(text, std::string("a\0c", 3));  // a zero byte inside is kept
  EXPECT_EQ(file.Position(), 16u);
  EXPECT_EQ(file.GetString(text), BufferResult::EndOfBuffer);  // at the end: no record, no log line

  // A text length above the block is cut to the block.
  LoadRecord(file, folder, 3, 50, Bytes({'x', 'y', 'z'}));
  EXPECT_EQ(file.GetString(text), BufferResult::Success);
  EXPECT_EQ(text, "xyz");

  // One byte above the limit: refused after the two fields, without a log line.
  {
    LogCapture log;
    text = "untouched";
    LoadRecord(file, folder, kMaxLengthPrefixedBlock + 1, 3, Bytes({'a', 'b', 'c'}));
    EXPECT_EQ(file.GetString(text), BufferResult::CopyFailed);
    EXPECT_EQ(file.Position(), 8u);
    EXPECT_EQ(text, "untouched");
    EXPECT_THAT(log.Messages(), IsEmpty());
  }

  // Exactly the limit is accepted.
  LoadRecord(file, folder, kMaxLengthPrefixedBlock, 2, std::vector<uint8_t>(kMaxLengthPrefixedBlock, 'q'));
  EXPECT_EQ(file.GetString(text), BufferResult::Success);
  EXPECT_EQ(text, "qq");
}

TEST(FileGetString, RecordCutShortIsAFailure) {
  // A block that runs past the end of the buffer used to read as success with a partial text;
  // now it reports EndOfBuffer and leaves the position and the text alone.
  TempFolder folder;
  File file;
  std::string text = "untouched";
  LoadRecord(file, folder, 10, 10, Bytes({'a', 'b', 'c'}));
  LogCapture log;
  EXPECT_EQ(file.GetString(text), BufferResult::EndOfBuffer);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(file.Position(), 0u);
  EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|File::Get BufferEndOfBuffer")));

  LoadBytes(file, folder, Bytes({5, 0, 0}));  // not even the two length fields
  EXPECT_EQ(file.GetString(text), BufferResult::EndOfBuffer);
  EXPECT_EQ(file.Position(), 0u);
}

TEST(FileLoad, ResultsAndLogLines) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::string path;
    BufferResult result;
    const char* line;
  };
  std::filesystem::create_directory(folder / "a-folder");
  const Case cases[] = {
      {"missing file", (folder / "missing.bin"), BufferResult::NoData, "BufferNoData"},
      {"empty file", WriteBytes(folder, "empty.bin", {}), BufferResult::NoData, "BufferNoData"},
      {"folder", (folder / "a-folder"), BufferResult::NoData, "BufferNoData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File file;
    ASSERT_EQ(file.Put("old", 3), BufferResult::Success);
    LogCapture log;
    EXPECT_EQ(file.Load(c.path), c.result);
    EXPECT_EQ(file.Size(), 0u);  // a failed load leaves the File empty
    EXPECT_EQ(file.Position(), 0u);
    EXPECT_THAT(log.Messages(), ElementsAre(c.line));
  }
}

TEST(FileSave, WritesTheWholeBufferWhateverThePosition) {
  TempFolder folder;
  File file;
  ASSERT_EQ(file.Put("hello", 5), BufferResult::Success);
  EXPECT_EQ(file.Save(folder / "out.bin"), BufferResult::Success);
  EXPECT_EQ(BytesToString(ReadFileBytes(folder / "out.bin")), "hello");
  File back;
  EXPECT_EQ(back.Load(folder / "out.bin"), BufferResult::Success);
  EXPECT_EQ(Contents(back), "hello");
  EXPECT_EQ(back.Position(), 0u);

  LogCapture log;
  EXPECT_EQ(file.Save(folder / "no-such-folder/out.bin"), BufferResult::FileOpenFailed);
  EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST(FileSave, WriteThatCannotCompleteIsAFailure) {
  // A save whose bytes did not all reach the disk used to report success. On a full disk a small
  // buffer only fails when the close flushes it, a large one already in the write; either way the
  // file there before stays whole and the reason is logged with the path.
  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  disk.WriteFile("out.bin", "before");
  disk.Fill();
  for (uint32_t size : {10u, 1u << 20}) {
    SCOPED_TRACE(size);
    File file;
    const std::vector<uint8_t> bytes(size, 7);
    ASSERT_EQ(file.Put(bytes.data(), size), BufferResult::Success);
    LogCapture log;
    std::string problem;
    EXPECT_EQ(file.Save(disk / "out.bin", &problem), BufferResult::CopyFailed);
    EXPECT_EQ(problem, "no space left on device");
    EXPECT_THAT(log.Messages(),
                ElementsAre(MatchesRegex("\\* [0-9]+\\|File::Save BufferCopyFailed: "
                                         ".*/out.bin: no space left on device")));
    EXPECT_EQ(ReadWholeFile(disk / "out.bin"), "before");
  }
}

TEST(FileHelpers, SizesBytesAndExtensions) {
  TempFolder folder;
  const std::string path = WriteBytes(folder, "five.bin", Bytes({1, 2, 3, 4, 5}));
  EXPECT_EQ(FileSizeOf(path), 5u);
  EXPECT_THAT(ReadFileBytes(path), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(FileSizeOf(folder / "missing"), 0u);
  EXPECT_THAT(ReadFileBytes(folder / "missing"), IsEmpty());

  const std::pair<const char*, const char*> strip[] = {
      {"a.b.c", "a.b"}, {".hidden", ".hidden"}, {"no-point", "no-point"}, {"Viewer/B5.zip.tiny", "Viewer/B5.zip"}, {"", ""},
  };
  for (const auto& [path_text, expected] : strip) EXPECT_EQ(StripExtension(path_text), expected) << path_text;
}

TEST(FileHelpers, WorkingDirectoryBecomesTheBaseFolder) {
  TempFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder / "");
  const std::string read = GetWorkingDirectory();
  std::filesystem::current_path(before);
  EXPECT_EQ(std::filesystem::path(read), std::filesystem::canonical(folder / ""));
  EXPECT_EQ(BaseFolder(), read);
  EXPECT_NE(read.back(), '/');
  GetWorkingDirectory();
  EXPECT_EQ(BaseFolder(), before.string());
}

// A file just over 4 GiB was measured modulo 2^32 and loaded as its first few bytes; it is now
// measured whole and refused, since buffer positions are 32-bit.
TEST(FileHelpers, FileBeyondFourGiBIsMeasuredWholeAndNotLoadedCut) {
  TempFolder folder;
  const std::string path = WriteBytes(folder, "big.bin", Bytes({1}));
  constexpr uint64_t kSize = (4ull << 30) + 5;
  std::filesystem::resize_file(path, kSize);
  EXPECT_EQ(FileSizeOf(path), kSize);
  File file;
  LogCapture log;
  EXPECT_EQ(file.Load(path), BufferResult::OutOfMemory);
  EXPECT_EQ(file.Size(), 0u);
}
