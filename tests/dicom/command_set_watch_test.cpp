// The bound on a command set, judged from the PDUs as they are read, before DCMTK parses any of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RawPdus.h"
#include "dicom/CommandSetWatch.h"

namespace {
// A P-DATA-TF with the PDVs (context 1), each a control header and its bytes.
std::string DataPduOf(const std::vector<std::pair<uint8_t, std::string>>& pdvs) {
  std::string body;
  for (const auto& [control, value] : pdvs)
    body += BigEndian32(value.size() + 2) + std::string(1, '\x01') + std::string(1, static_cast<char>(control)) + value;
  return Pdu(0x04, body);
}

// Whether the watch lets the stream through, fed one byte at a time or whole.
bool Passes(const std::string& stream, bool byte_by_byte) {
  CommandSetWatch watch;
  const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
  if (!byte_by_byte) return watch.Follow(bytes, stream.size());
  for (std::size_t i = 0; i < stream.size(); ++i)
    if (!watch.Follow(bytes + i, 1)) return false;
  return true;
}
}  // namespace

TEST(CommandSetWatch, RefusesACommandSetPastTheBoundFromItsFragmentHeaders) {
  const std::string bound(kMostCommandSetBytes, 'c');
  const std::string half(kMostCommandSetBytes / 2, 'c');
  const std::string data(100000, 'd');
  struct Case {
    const char* what;
    std::string stream;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"an association request and a C-STORE's command", AssociateRequest() + DataPduOf({{3, CtStoreCommand("1.2.3")}}),
       true},
      {"a command set of the bound in one fragment", DataPduOf({{3, bound}}), true},
      {"one byte more", DataPduOf({{3, bound + "cc"}}), false},
      {"the bound in two fragments", DataPduOf({{1, half}}) + DataPduOf({{3, half}}), true},
      {"past it in three PDUs", DataPduOf({{1, half}}) + DataPduOf({{1, half}}) + DataPduOf({{3, "cc"}}), false},
      {"data fragments count for nothing", DataPduOf({{3, half}, {0, data.substr(0, 16000)}}) +
                                               DataPduOf({{2, data.substr(0, 16000)}}) + DataPduOf({{3, half}}),
       true},
      {"each message's command set is counted alone",
       DataPduOf({{3, bound}}) + DataPduOf({{3, bound}}) + DataPduOf({{3, bound}}), true},
      {"other PDUs are skipped, whatever they hold", Pdu(0x05, std::string(4, '\0')) + Pdu(0x07, bound + bound), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Passes(c.stream, false), c.passes) << c.what;
    EXPECT_EQ(Passes(c.stream, true), c.passes) << c.what << ", byte by byte";
  }
}
