// The receiver's association and store path fed damaged PDUs over loopback: a well-formed
// conversation (association request, C-ECHO, C-STORE, release) cut, flipped, stretched and
// shuffled, one connection per input. The receiver must survive every input, keep answering and
// leave no connection or temporary file behind. VEXA_DICOM_FUZZ_SECONDS runs it for that long
// instead of the 60 inputs of the test run (scripts/fuzz.sh does).
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "LoopbackSocket.h"
#include "ReceiverUnderTest.h"
#include "TestObjects.h"
#include "platform/ChildProcess.h"

namespace {
std::string BigEndian16(std::size_t value) { return {char(value >> 8 & 0xff), char(value & 0xff)}; }
std::string BigEndian32(std::size_t value) {
  return BigEndian16(value >> 16) + BigEndian16(value & 0xffff);
}
std::string LittleEndian16(std::size_t value) {
  return {char(value & 0xff), char(value >> 8 & 0xff)};
}
std::string LittleEndian32(std::size_t value) {
  return LittleEndian16(value & 0xffff) + LittleEndian16(value >> 16);
}

std::string Item(uint8_t type, const std::string& body) {
  return std::string{char(type), '\0'} + BigEndian16(body.size()) + body;
}
std::string Pdu(uint8_t type, const std::string& body) {
  return std::string{char(type), '\0'} + BigEndian32(body.size()) + body;
}
std::string Even(std::string value) { return value.size() % 2 ? value + '\0' : value; }
std::string Title(const std::string& title) { return title + std::string(16 - title.size(), ' '); }

std::string AssociateRequest() {
  const auto context = [](uint8_t id, const char* abstract_syntax) {
    return Item(0x20, std::string{char(id), '\0', '\0', '\0'} + Item(0x30, abstract_syntax) +
                          Item(0x40, UID_LittleEndianExplicitTransferSyntax));
  };
  return Pdu(0x01, BigEndian16(1) + BigEndian16(0) + Title("RODUVAZUVOR") + Title("FUZZER") +
                       std::string(32, '\0') + Item(0x10, UID_StandardApplicationContext) +
                       context(1, UID_VerificationSOPClass) + context(3, UID_CTImageStorage) +
                       Item(0x50, Item(0x51, BigEndian32(16384)) + Item(0x52, "1.2.3.4")));
}

// A command set in implicit VR little endian, group length first.
std::string Command(const std::vector<std::pair<uint16_t, std::string>>& elements) {
  std::string body;
  for (const auto& element : elements)
    body += LittleEndian16(0) + LittleEndian16(element.first) +
            LittleEndian32(element.second.size()) + element.second;
  return LittleEndian16(0) + LittleEndian16(0) + LittleEndian32(4) + LittleEndian32(body.size()) +
         body;
}

// One P-DATA-TF with one PDV: context 1 or 3, a command (control 3) or data (control 2).
std::string DataPdu(uint8_t context, uint8_t control, const std::string& value) {
  return Pdu(0x04,
             BigEndian32(value.size() + 2) + std::string{char(context), char(control)} + value);
}

std::string StoreCommand(const std::string& sop_uid) {
  return Command({{0x0002, Even(UID_CTImageStorage)},
                  {0x0100, LittleEndian16(0x0001)},
                  {0x0110, LittleEndian16(2)},
                  {0x0700, LittleEndian16(0)},
                  {0x0800, LittleEndian16(0x0000)},
                  {0x1000, Even(sop_uid)}});
}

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
  const std::string store = StoreCommand(object.sop_uid);
  return AssociateRequest() + DataPdu(1, 3, echo) + DataPdu(3, 3, store) + DataPdu(3, 2, dataset) +
         Pdu(0x05, std::string(4, '\0'));
}

std::string Mutated(const std::string& original, std::mt19937& random) {
  std::string bytes = original;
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
      default:  // a four-byte length field made large (DCMTK allocates an element at its declared
                // length before reading it, so gigabytes would only measure the allocator)
        if (at + 4 <= bytes.size()) {
          const uint32_t length =
              0x00100000u + random() % 0x3f00000u;  // PDUs big, elements little endian
          bytes.replace(at, 4, random() % 2 ? BigEndian32(length) : LittleEndian32(length));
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
  std::mt19937 random(6114);
  int inputs = 0;
  for (;; ++inputs) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0 ? elapsed >= seconds : inputs >= 60) break;
    LoopbackSocket connection(port);
    ASSERT_TRUE(connection.Connected()) << "input " << inputs;
    connection.Send(Mutated(conversation, random));
    connection.FinishSending();
    connection.ReadUntilClosed();
  }
  std::printf("%d damaged conversations sent\n", inputs);

  const platform::ChildResult echo =
      platform::RunChild({"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)});
  EXPECT_EQ(echo.exit_status, 0) << "still answering";
  for (const std::string& name : receiver.StoredNames())
    EXPECT_EQ(name.substr(name.size() - 4), ".dcm") << "no temporary file left: " << name;
  int now = OpenDescriptorCount();
  for (int i = 0; i < 300 && now > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = OpenDescriptorCount();
  }
  EXPECT_LE(now, before) << "no connection left open";
}

// A C-STORE whose data set is all zeros was parsed to its end, one library warning per eight
// bytes. Now the receiver refuses it at its first fragment and aborts the association.
TEST(StoreSCPFuzz, ADataSetOfZerosIsRefusedAtItsFirstFragment) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Start());
  LoopbackSocket connection(receiver.Port());
  ASSERT_TRUE(connection.Connected());
  // 64 MB of zeros in fragments of 16 kB; the receiver stops reading long before the end.
  std::string conversation = AssociateRequest() + DataPdu(3, 3, StoreCommand("1.2.3.4"));
  const std::string fragment = DataPdu(3, 0, std::string(16384 - 6, '\0'));
  connection.Send(conversation + fragment);
  for (int i = 1; i < 4096 && connection.Send(fragment); ++i) {
  }
  connection.FinishSending();
  connection.ReadUntilClosed();
  EXPECT_TRUE(log.WaitFor("Store Request Refused: the data set is not a DICOM data set"));
  EXPECT_TRUE(receiver.StoredNames().empty());
  const platform::ChildResult echo = platform::RunChild(
      {"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(receiver.Port())});
  EXPECT_EQ(echo.exit_status, 0) << "still answering";
}
