#include "core/Encryptor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "byte_files.h"
#include "core/StringHelpers.h"
#include "log_capture.h"
#include "random_bytes.h"

using testing::ElementsAre;

namespace {

std::vector<uint8_t> Keystream(std::size_t count) {
  std::vector<uint8_t> bytes(count, 0);
  Encryptor::Decrypt(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The keystream computed straight from its formula, and the generator value after each byte.
struct Reference {
  Reference(const DescramblerKeys& keys, std::size_t count) : bytes(count), values(count + 1) {
    int32_t value = keys.seed % keys.modulus;
    values[0] = value;
    for (std::size_t i = 0; i < count; ++i) {
      const auto product = static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(keys.multiplier));
      value = static_cast<int32_t>(static_cast<uint32_t>(product % keys.modulus) +
                                   static_cast<uint32_t>(keys.increment));
      bytes[i] = static_cast<uint8_t>(value >> keys.shifts[i % keys.shifts.size()]);
      values[i + 1] = value;
    }
  }
  std::vector<uint8_t> bytes;
  std::vector<int32_t> values;
};

// Every test starts from the built-in keys at the start state and leaves them so.
class EncryptorTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Encryptor::Configure(Encryptor::BuiltInKeys())); }
  void TearDown() override { EXPECT_TRUE(Encryptor::Configure(Encryptor::BuiltInKeys())); }
};

void AppendUInt32(std::string& stream, uint32_t value) {
  for (int i = 0; i < 4; ++i) stream.push_back(static_cast<char>(value >> (8 * i)));
}

// A scrambled stream holding string records, made the way the data tool makes one: the header,
// then the body scrambled from the start state.
std::string ScrambledStream(const std::string& body) {
  Encryptor::ResetKeystream();
  std::string scrambled = body;
  Encryptor::Decrypt(&scrambled[0], static_cast<int32_t>(scrambled.size()));
  return Encryptor::CurrentKeys().header + scrambled;
}

std::string Record(uint32_t block_size, uint32_t text_length, const std::string& block) {
  std::string record;
  AppendUInt32(record, block_size);
  AppendUInt32(record, text_length);
  return record + block;
}
}  // namespace

TEST_F(EncryptorTest, BuiltInKeystreamIsTheDataFormat) {
  // The shipped data are scrambled with exactly these bytes; a change here breaks every file.
  EXPECT_EQ(BytesToHex(Keystream(16)), "94DEBE677F8D10E6D55196274E64B5A4");
  Encryptor::ResetKeystream();
  EXPECT_EQ(Encryptor::GeneratorValue(), 1511506142);
}

TEST_F(EncryptorTest, KeystreamFollowsItsFormulaForEveryModulus) {
  // Moduli above 2^30 take the remainder without dividing; the bytes must stay those of the
  // plain formula, at the edge (2^30 divides, 2^30 + 1 does not), for either sign and for products
  // that hit the modulus exactly.
  constexpr int32_t kMin = INT32_MIN;
  const DescramblerKeys cases[] = {
      Encryptor::BuiltInKeys(),
      {-1511506142, 1103515245, 2147483647, 2147483647, {0, 7, 31}, "0123456789"},
      {0, 1, 2147483647, -2147483647, {0}, "0123456789"},  // every product is -modulus
      {0, 1, 2147483647, kMin, {1}, "0123456789"},         // products alternate INT32_MIN and modulus
      {123456789, 69069, (1 << 30) + 1, -12345, {16, 9, 21}, "0123456789"},
      {0, 1, 1 << 30, kMin, {30}, "0123456789"},  // INT32_MIN is twice this modulus: remainder 0
      {-987654321, 1103515245, 1 << 30, 12345, {16, 9, 21}, "0123456789"},
      {1511506142, 1103515245, 1000003, 12345, {3}, "0123456789"},
      {5, 3, 1, 7, {0}, "0123456789"},
  };
  for (const DescramblerKeys& keys : cases) {
    SCOPED_TRACE(testing::Message() << "modulus " << keys.modulus << ", seed " << keys.seed);
    ASSERT_TRUE(Encryptor::Configure(keys));
    const Reference expected(keys, 20000);
    EXPECT_EQ(Keystream(expected.bytes.size()), expected.bytes);
    // Again from the kept bytes, and the generator value at points around their checkpoints.
    for (std::size_t offset : {0, 1, 4095, 4096, 4097, 12345, 20000}) {
      Encryptor::ResetKeystream();
      EXPECT_EQ(Keystream(offset), std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.begin() + offset));
      EXPECT_EQ(Encryptor::GeneratorValue(), expected.values[offset]) << offset;
    }
  }
}

TEST_F(EncryptorTest, StreamsLongerThanTheKeptKeystreamGoOnFromItsEnd) {
  // Past the kept bytes the generator runs on from their end; a position saved there and
  // restored after another stream goes on with the same bytes.
  const std::size_t length = kCachedKeystreamBytes + 5000;
  const Reference expected(Encryptor::BuiltInKeys(), length);
  Encryptor::ResetKeystream();
  std::vector<uint8_t> stream = Keystream(kCachedKeystreamBytes - 3);
  const std::vector<uint8_t> across_the_end = Keystream(1000);
  Encryptor::SavePosition();
  EXPECT_EQ(Encryptor::GeneratorValue(), expected.values[kCachedKeystreamBytes + 997]);
  Encryptor::ResetKeystream();
  Keystream(100);
  Encryptor::RestorePosition();
  const std::vector<uint8_t> rest = Keystream(length - stream.size() - across_the_end.size());
  stream.insert(stream.end(), across_the_end.begin(), across_the_end.end());
  stream.insert(stream.end(), rest.begin(), rest.end());
  EXPECT_TRUE(stream == expected.bytes);  // not printed: megabytes
  EXPECT_EQ(Encryptor::GeneratorValue(), expected.values[length]);

  Encryptor::ResetKeystream();  // the kept bytes are used from the start again
  EXPECT_TRUE(Keystream(length) == expected.bytes);
}

TEST_F(EncryptorTest, AnyPartitionGivesTheSameBytes) {
  const std::vector<uint8_t> body = RandomBytes(3000, 1);
  std::vector<uint8_t> whole = body;
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(whole.data(), static_cast<int32_t>(whole.size()));
  EXPECT_NE(whole, body);

  std::mt19937 generator(2);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<uint8_t> pieces = body;
    Encryptor::ResetKeystream();
    for (std::size_t at = 0; at < pieces.size();) {
      const std::size_t length = std::min<std::size_t>(generator() % 97, pieces.size() - at);
      Encryptor::Decrypt(pieces.data() + at, static_cast<int32_t>(length));
      at += length;
    }
    ASSERT_EQ(pieces, whole) << "trial " << trial;
  }
}

TEST_F(EncryptorTest, AppliedTwiceFromTheSameStartRestoresTheBytes) {
  const std::vector<uint8_t> body = RandomBytes(500, 3);
  std::vector<uint8_t> bytes = body;
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(bytes.data(), 500);
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(bytes.data(), 500);
  EXPECT_EQ(bytes, body);
}

TEST_F(EncryptorTest, ZeroOrNegativeLengthTouchesNothing) {
  Encryptor::ResetKeystream();
  const std::vector<uint8_t> expected = Keystream(8);
  Encryptor::ResetKeystream();
  uint8_t byte = 0x5A;
  Encryptor::Decrypt(&byte, 0);
  Encryptor::Decrypt(&byte, -1);
  EXPECT_EQ(byte, 0x5A);
  EXPECT_EQ(Keystream(8), expected);
}

TEST_F(EncryptorTest, SavedPositionSurvivesAnotherStream) {
  Encryptor::ResetKeystream();
  const std::vector<uint8_t> uninterrupted = Keystream(64);

  Encryptor::ResetKeystream();
  std::vector<uint8_t> first = Keystream(20);
  Encryptor::SavePosition();
  Encryptor::ResetKeystream();  // a nested reader's own stream
  Keystream(33);
  Encryptor::RestorePosition();
  const std::vector<uint8_t> rest = Keystream(44);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, uninterrupted);
}

TEST_F(EncryptorTest, ConfigureRefusesKeysItCannotRun) {
  struct Case {
    const char* what;
    void (*spoil)(DescramblerKeys&);
  };
  const Case cases[] = {
      {"modulus 0", [](DescramblerKeys& k) { k.modulus = 0; }},
      {"negative modulus", [](DescramblerKeys& k) { k.modulus = -7; }},
      {"shift 32", [](DescramblerKeys& k) { k.shifts = {3, 32}; }},
      {"no shifts", [](DescramblerKeys& k) { k.shifts.clear(); }},
      {"17 shifts", [](DescramblerKeys& k) { k.shifts.assign(17, 1); }},
      {"9-byte header", [](DescramblerKeys& k) { k.header = "123456789"; }},
  };
  for (const Case& c : cases) {
    DescramblerKeys keys = Encryptor::BuiltInKeys();
    c.spoil(keys);
    EXPECT_FALSE(Encryptor::Configure(keys)) << c.what;
    EXPECT_EQ(Encryptor::CurrentKeys().modulus, Encryptor::BuiltInKeys().modulus);
  }
  DescramblerKeys other{-5, 69069, 1000003, -1, {0, 31}, "0123456789"};
  ASSERT_TRUE(Encryptor::Configure(other));
  EXPECT_EQ(Encryptor::GeneratorValue(), -5);  // C remainder keeps the sign
  Encryptor::ResetKeystream();
  EXPECT_NE(BytesToHex(Keystream(16)), "94DEBE677F8D10E6D55196274E64B5A4");
}

TEST_F(EncryptorTest, WholeFilePatternDescramblesTheBody) {
  TempFolder folder;
  const std::string body = "outline records follow";
  const std::string stream = ScrambledStream(body);
  File file;
  ASSERT_EQ(file.Load(WriteBytes(folder, "B5.zip.tiny", std::vector<uint8_t>(stream.begin(), stream.end()))),
            BufferResult::Success);
  ASSERT_EQ(Encryptor::Reset(file), BufferResult::Success);
  EXPECT_EQ(file.Position(), kStreamHeaderSize);
  file.DecryptRemaining();
  EXPECT_EQ(file.Position(), kStreamHeaderSize);
  EXPECT_EQ(std::string(file.Data() + kStreamHeaderSize, file.Data() + file.Size()), body);
}

TEST_F(EncryptorTest, FileShorterThanItsHeaderHasNoBody) {
  TempFolder folder;
  File file;
  ASSERT_EQ(file.Load(WriteBytes(folder, "short.bin", {1, 2, 3, 4, 5})), BufferResult::Success);
  ASSERT_EQ(Encryptor::Reset(file), BufferResult::Success);
  EXPECT_EQ(file.Size(), kStreamHeaderSize);  // the header grew it
  EXPECT_EQ(std::string(file.Data(), file.Data() + file.Size()), Encryptor::CurrentKeys().header);
  LogCapture log;
  file.DecryptRemaining();
  EXPECT_EQ(std::string(file.Data(), file.Data() + file.Size()), Encryptor::CurrentKeys().header);
  EXPECT_THAT(log.Messages(), ElementsAre("Decrypt: Position beyond stream"));
}

TEST_F(EncryptorTest, StreamPatternReadsStringRecords) {
  std::string body = Record(4, 3, std::string("abc\0", 4));
  body += Record(2, 9, "xy");  // text length above the block: cut to the block
  AppendUInt32(body, 0x01020304);
  body += Record(0, 0, "");
  std::istringstream in(ScrambledStream(body));

  Encryptor::BeginStream(in);
  std::string first, second, empty = "old";
  ReadEncryptedString(in, first);
  ReadEncryptedString(in, second);
  unsigned char count[4];
  in.read(reinterpret_cast<char*>(count), 4);
  Encryptor::Decrypt(count, 4);
  ReadEncryptedString(in, empty);
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(second, "xy");
  EXPECT_EQ(count[0] | count[1] << 8 | count[2] << 16 | count[3] << 24, 0x01020304);
  EXPECT_EQ(empty, "");
  EXPECT_TRUE(in.good());
}

TEST_F(EncryptorTest, EncryptedStringLeavesTheTextOnBadRecords) {
  {
    // A block above 1 MiB: the text stays, the stream is 8 bytes further on.
    std::istringstream in(ScrambledStream(Record(kMaxLengthPrefixedBlock + 1, 3, "abc")));
    Encryptor::BeginStream(in);
    std::string text = "kept";
    ReadEncryptedString(in, text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(kStreamHeaderSize + 8));
  }
  {
    // A block cut short by the end of the stream.
    std::istringstream in(ScrambledStream(Record(10, 10, "abc")));
    Encryptor::BeginStream(in);
    std::string text = "kept";
    ReadEncryptedString(in, text);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(in.good());
  }
  {
    // A block that claims far more than follows: the keystream still moves by the claimed width.
    std::istringstream in(ScrambledStream(Record(100000, 3, "abc")));
    Encryptor::BeginStream(in);
    std::string text = "kept";
    ReadEncryptedString(in, text);
    EXPECT_EQ(text, "kept");
    const std::vector<uint8_t> next = Keystream(16);
    Encryptor::ResetKeystream();
    const std::vector<uint8_t> all = Keystream(8 + 100000 + 16);
    EXPECT_EQ(next, std::vector<uint8_t>(all.end() - 16, all.end()));
  }
  {
    // A failed stream reads nothing and leaves the keystream where it was.
    std::istringstream in("");
    in.setstate(std::ios::failbit);
    Encryptor::ResetKeystream();
    std::string text = "kept";
    ReadEncryptedString(in, text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(BytesToHex(Keystream(16)), "94DEBE677F8D10E6D55196274E64B5A4");
  }
}

TEST_F(EncryptorTest, SkipMovesTheKeystreamAsDecryptWould) {
  struct Case {
    std::size_t start, skip;
  };
  // Inside the kept bytes, across their end and beyond them.
  const Case cases[] = {
      {0, 1}, {3, 4096}, {kCachedKeystreamBytes - 3, 10}, {kCachedKeystreamBytes + 7, 5000}};
  for (const Case& c : cases) {
    Encryptor::ResetKeystream();
    const std::vector<uint8_t> all = Keystream(c.start + c.skip + 16);
    Encryptor::ResetKeystream();
    Keystream(c.start);
    Encryptor::Skip(static_cast<int32_t>(c.skip));
    EXPECT_EQ(Keystream(16), std::vector<uint8_t>(all.end() - 16, all.end()))
        << c.start << " + " << c.skip;
  }
}

TEST_F(EncryptorTest, EncryptedStringsOfEveryLengthReadWhole) {
  // Around the sizes at which the block's reading takes another piece.
  for (const uint32_t size : {4095u, 4096u, 4097u, 8192u, 8193u, 40000u}) {
    std::string block(size, '\0');
    for (uint32_t i = 0; i < size; ++i) block[i] = static_cast<char>('a' + i % 23);
    std::istringstream in(ScrambledStream(Record(size, size - 1, block) + Record(2, 2, "ok")));
    Encryptor::BeginStream(in);
    std::string text, next;
    ReadEncryptedString(in, text);
    ReadEncryptedString(in, next);
    EXPECT_EQ(text, block.substr(0, size - 1)) << size;
    EXPECT_EQ(next, "ok") << size;
  }
}
