// The receiver's association and store path fed damaged PDUs over loopback: a well-formed
// conversation (association request, C-ECHO, C-STORE, release) cut, flipped, stretched and
// shuffled, one connection per input. The receiver must survive every input, keep answering and
// leave no connection or temporary file behind. A length field made large is followed by as many
// bytes as it declares. The seed is new each run and printed; VEXA_DICOM_FUZZ_SEED replays one.
// VEXA_DICOM_FUZZ_SECONDS runs it for that long instead of the 60 inputs of the test run
// (scripts/fuzz.sh does).
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "LoopbackSocket.h"
#include "RawPdus.h"
#include "ReceiverUnderTest.h"
#include "TestObjects.h"
#include "platform/ChildProcess.h"

namespace {
std::string Conversation() {
  TestObject object = MakeCT(1);
  object.rows = object.columns = 8;
  TempFolder folder;
  const std::string path = folder / "object.dcm";
  WriteTestObject(object, path);
  DcmFileFormat file;
  file.loadFile(path.c_str());
  const std::string dataset = DatasetBytes(*file.getDataset(), EXS_LittleEndianExplicit);

  const std::string echo = Command({{0x0002, Even(UID_VerificationSOPClass)},
                                    {0x0100, LittleEndian16(0x0030)},
                                    {0x0110, LittleEndian16(1)},
                                    {0x0800, LittleEndian16(0x0101)}});
  const std::string store = Command({{0x0002, Even(UID_CTImageStorage)},
                                     {0x0100, LittleEndian16(0x0001)},
                                     {0x0110, LittleEndian16(2)},
                                     {0x0700, LittleEndian16(0)},
                                     {0x0800, LittleEndian16(0x0000)},
                                     {0x1000, Even(object.sop_uid)}});
  return AssociateRequest() + DataPdu(1, 3, echo) + DataPdu(3, 3, store) + DataPdu(3, 2, dataset) +
         Pdu(0x05, std::string(4, '\0'));
}

// The damaged conversation, and in declared the most bytes a length field made large announces.
std::string Mutated(const std::string& original, std::mt19937& random, std::size_t& declared) {
  std::string bytes = original;
  declared = 0;
  const int edits = 1 + random() % 4;
  for (int e = 0; e < edits && !bytes.empty(); ++e) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 6) {
      case 0:  // a flipped bit
        bytes[at] = char(bytes[at] ^ (1 << random() % 8));
        break;
      case 1: {  // a value at the edge of its range
        const char edges[] = {'\0', '\x01', '\x7f', '\x80', '\xff'};
        bytes[at] = edges[random() % sizeof edges];
        break;
      }
      case 2:  // cut short
        bytes.resize(at);
        break;
      case 3:  // random bytes inserted
        for (int i = random() % 16; i >= 0; --i)
          bytes.insert(bytes.begin() + at, char(random() & 0xff));
        break;
      case 4:  // a stretch repeated
        bytes.insert(at, bytes.substr(at, random() % 64));
        break;
      default:  // a four-byte length field made large, 1 to 64 MiB (the receiver streams what
                // arrives, so the declared bytes are sent too)
        if (at + 4 <= bytes.size()) {
          const uint32_t length =
              0x00100000u + random() % 0x3f00000u;  // PDUs big, elements little endian
          bytes.replace(at, 4, random() % 2 ? BigEndian32(length) : LittleEndian32(length));
          declared = std::max<std::size_t>(declared, length);
        }
        break;
    }
  }
  return bytes;
}
}  // namespace

TEST(StoreSCPFuzz, DamagedConversationsLeaveTheReceiverWhole) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetAcseTimeout(2));
  ASSERT_TRUE(receiver.Receiver().SetDimseTimeout(2));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const std::string conversation = Conversation();
  {
    LoopbackSocket whole(port);
    ASSERT_TRUE(whole.Send(conversation));
    whole.FinishSending();
    whole.ReadUntilClosed();
    ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u)
        << "the undamaged conversation stores its object";
  }
  const int before = OpenDescriptorCount();

  const char* seconds_text = std::getenv("VEXA_DICOM_FUZZ_SECONDS");
  const double seconds = seconds_text != nullptr ? std::atof(seconds_text) : 0.0;
  const auto start = std::chrono::steady_clock::now();
  const char* seed_text = std::getenv("VEXA_DICOM_FUZZ_SEED");
  const uint32_t seed = seed_text != nullptr
                            ? static_cast<uint32_t>(std::strtoul(seed_text, nullptr, 10))
                            : std::random_device()();
  std::printf("seed %u (VEXA_DICOM_FUZZ_SEED=%u replays this run)\n", seed, seed);
  std::mt19937 random(seed);
  const std::string filler(1 << 20, '\x5a');
  int inputs = 0;
  for (;; ++inputs) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0 ? elapsed >= seconds : inputs >= 60) break;
    LoopbackSocket connection(port);
    ASSERT_TRUE(connection.Connected()) << "input " << inputs << ", seed " << seed;
    std::size_t declared = 0;
    const std::string damaged = Mutated(conversation, random, declared);
    // The receiver may cut the connection at any point; the sends then just fail.
    bool sending = connection.Send(damaged);
    for (std::size_t sent = 0; sending && sent < declared; sent += filler.size())
      sending = connection.Send(filler.substr(0, std::min(filler.size(), declared - sent)));
    connection.FinishSending();
    connection.ReadUntilClosed();
  }
  std::printf("%d damaged conversations sent\n", inputs);

  const platform::ChildResult echo =
      platform::RunChild({"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)});
  EXPECT_EQ(echo.exit_status, 0) << "still answering (seed " << seed << ")";
  // A cut connection's thread removes its temporary file once its read fails, which on a busy
  // machine can come after the peer has seen the connection close.
  const auto temporary_left = [&] {
    const std::vector<std::string> names = receiver.StoredNames();
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.substr(name.size() - 4) != ".dcm"; });
  };
  for (int i = 0; i < 300 && temporary_left(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const std::string& name : receiver.StoredNames())
    EXPECT_EQ(name.substr(name.size() - 4), ".dcm") << "no temporary file left: " << name;
  int now = OpenDescriptorCount();
  for (int i = 0; i < 300 && now > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = OpenDescriptorCount();
  }
  EXPECT_LE(now, before) << "no connection left open";
}

namespace {
// An association request, a C-STORE of a CT image and its data set in PDUs of 16 KiB, then a
// release request.
std::string StoreConversation(const std::string& data_set) {
  const std::string store = Command({{0x0002, Even(UID_CTImageStorage)},
                                     {0x0100, LittleEndian16(0x0001)},
                                     {0x0110, LittleEndian16(2)},
                                     {0x0700, LittleEndian16(0)},
                                     {0x0800, LittleEndian16(0x0000)},
                                     {0x1000, Even("1.2.3.4")}});
  std::string conversation = AssociateRequest() + DataPdu(3, 3, store);
  constexpr std::size_t kPiece = 16384 - 6;
  for (std::size_t at = 0; at < data_set.size(); at += kPiece)
    conversation += DataPdu(3, at + kPiece >= data_set.size() ? 2 : 0, data_set.substr(at, kPiece));
  return conversation + Pdu(0x05, std::string(4, '\0'));
}

void ExpectRefusedAndStillAnswering(ReceiverUnderTest& receiver, const std::string& data_set,
                                    const std::string& refusal) {
  LoopbackSocket connection(receiver.Port());
  ASSERT_TRUE(connection.Connected());
  ASSERT_TRUE(connection.Send(StoreConversation(data_set)));
  connection.FinishSending();
  connection.ReadUntilClosed();
  EXPECT_TRUE(receiver.Log().WaitFor("Store Request Refused (0xC000): " + refusal));
  EXPECT_TRUE(receiver.StoredNames().empty());
  const platform::ChildResult echo = platform::RunChild(
      {"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(receiver.Port())});
  EXPECT_EQ(echo.exit_status, 0) << "still answering";
}
}  // namespace

// A C-STORE whose data set is all zeros was parsed to its end, one library warning per eight
// bytes. Now it is refused from its first bytes (0xC000), as the import refuses a file of zeros.
TEST(StoreSCPFuzz, ADataSetOfZerosIsRefusedFromItsFirstBytes) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  ExpectRefusedAndStillAnswering(receiver, std::string(64 * (16384 - 6), '\0'),  // 1 MB of zeros
                                 "the data set is not a DICOM data set");
}

// A data set whose first element is valid and whose sequences then nest without end was handed to
// the parser, whose every level costs stack. Now its element headers refuse it (0xC000).
namespace {
// A character set element, in explicit little endian as the context is proposed.
std::string CharacterSet() {
  return LittleEndian16(0x0008) + LittleEndian16(0x0005) + "CS" + LittleEndian16(10) + "ISO_IR 100";
}

// Referenced Image Sequences nested 20000 deep, each in an item of undefined length.
std::string NestingBomb() {
  std::string bytes;
  for (int level = 0; level < 20000; ++level)
    bytes += LittleEndian16(0x0008) + LittleEndian16(0x1140) + "SQ" + LittleEndian16(0) + LittleEndian32(0xFFFFFFFF) +
             LittleEndian16(0xFFFE) + LittleEndian16(0xE000) + LittleEndian32(0xFFFFFFFF);
  return bytes;
}
}  // namespace

TEST(StoreSCPFuzz, ASequenceNestingBombIsRefusedFromItsElementHeaders) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  ExpectRefusedAndStillAnswering(receiver, CharacterSet() + NestingBomb(),
                                 "damaged DICOM file (sequences nested more than 64 deep)");
}

// The check stopped at the pixel data, but the receiver's read went on through the nesting after
// it; and it took a sequence stated as UN whose value opens with a sequence delimiter for one
// value, where the library (with the program's conversion of UN) ends the sequence there and
// reads the nesting inside as the data set's. Either ended the program. Both are refused now.
TEST(StoreSCPFuzz, NestingTheCheckOnceReadOtherwiseThanTheLibraryIsRefused) {
  dcmEnableUnknownVRConversion.set(OFTrue);  // as the program's import sets it
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const std::string pixel_data = LittleEndian16(0x7FE0) + LittleEndian16(0x0010) + "OW" + LittleEndian16(0) +
                                 LittleEndian32(2) + std::string(2, '\0');
  ExpectRefusedAndStillAnswering(receiver, CharacterSet() + pixel_data + NestingBomb(),
                                 "damaged DICOM file (sequences nested more than 64 deep)");
  const std::string delimited = LittleEndian16(0xFFFE) + LittleEndian16(0xE0DD) + LittleEndian32(0) + NestingBomb();
  ExpectRefusedAndStillAnswering(receiver,
                                 CharacterSet() + LittleEndian16(0x0008) + LittleEndian16(0x1115) + "UN" +
                                     LittleEndian16(0) + LittleEndian32(static_cast<uint32_t>(delimited.size())) +
                                     delimited,
                                 "damaged DICOM file (sequences nested more than 64 deep)");
  dcmEnableUnknownVRConversion.set(OFFalse);
}
