// Who gets a slot, who waits and who is refused when every slot of the receiver is taken, and
// whose slot a newcomer takes: the table of cases in SlotAdmission.h.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "dicom/SlotAdmission.h"

namespace {
// "A0*" is a holder at address A that brought 0 objects (1: some) and may give way ("*"); each
// holder took its slot one second after the one before it.
std::vector<SlotHolder> Holders(const std::string& text) {
  std::vector<SlotHolder> holders;
  std::istringstream words(text);
  // A fixed origin instead of the current time keeps the cases repeatable; only the differences
  // between holders matter.
  const auto start = std::chrono::steady_clock::time_point{};
  // The holder's time uses the size before it is added, so holder 0 is stamped 0 s, holder 1 is
  // stamped 1 s, and a lower index means longer served.
  for (std::string word; words >> word;)
    holders.push_back({word.substr(0, 1), word[1] == '1', word.back() == '*',
                       start + std::chrono::seconds(holders.size())});
  return holders;
}

// "C" is a newcomer from address C; "C!" one whose address gave way within the stretch; "C~" one
// told to wait before.
std::vector<SlotNewcomer> Line(const std::string& text) {
  std::vector<SlotNewcomer> line;
  std::istringstream words(text);
  // A bare "C" ends in its own address letter, so both flags stay false; as only the last
  // character is looked at, a word can carry one mark, not both.
  for (std::string word; words >> word;) line.push_back({word.substr(0, 1), word.back() == '!', word.back() == '~'});
  return line;
}

// "free", "take N" (the holder's index), "wait", "refuse", one per newcomer.
std::string Verdicts(const std::vector<SlotVerdict>& verdicts) {
  std::string text;
  for (const SlotVerdict& verdict : verdicts) {
    // The separator goes in before each verdict but the first, so the joined text also shows a
    // missing or surplus verdict as a mismatch.
    if (!text.empty()) text += ", ";
    switch (verdict.kind) {
      case SlotVerdict::kTakeFreeSlot: text += "free"; break;
      // The holder index is read for this kind alone; it counts from 0 in the order the holders
      // were written.
      case SlotVerdict::kTakeSlotOf: text += "take " + std::to_string(verdict.holder); break;
      case SlotVerdict::kWait: text += "wait"; break;
      case SlotVerdict::kRefuse: text += "refuse"; break;
    }
  }
  return text;
}
}  // namespace

// Each row turns its two short texts into holders and newcomers, has them judged in one call, and
// compares the verdicts as text, so a row also shows how an earlier newcomer's verdict affects a
// later one.
TEST(SlotAdmission, TheTableOfCases) {
  struct Case {
    const char* what;
    const char* holders;
    // Given apart from the holders, as the slots nobody has; the total is not stated anywhere in a
    // row.
    int free_slots;
    const char* line;
    const char* expected;
  };
  // To read a row: in "A0* B0* B0* C0*" with newcomer D, nobody has brought an object and all may
  // give way, so B, with two slots, loses one, and of its two the earlier, index 1. In "L1* L1*
  // L1* D0* E0", D at index 3 goes although L holds three, because D brought no object.
  const Case cases[] = {
      {"a free slot goes to the first in line", "A0 A0", 1, "C D", "free, wait"},
      {"a second from an address holding slots among few is refused", "A0 A0", 1, "C C", "free, refuse"},
      {"a second from an address holding slots among few waits on once it waited", "A0 A0", 1, "C C~",
       "free, wait"},
      {"a newcomer takes an idle slot of an address holding slots", "A0* A0* B1", 0, "C", "take 0"},
      {"a young crowd has a sender wait, not refused", "A0 A0 B1", 0, "C", "wait"},
      {"the crowd's own newcomer is refused at once among equal shares", "A0* A0* B0* B0*", 0, "A", "refuse"},
      {"an address holding two more slots gives way to one holding some", "A0* A0* A0* B0*", 0, "B",
       "take 0"},
      {"idle peers each alone at an address give way to a newcomer of none", "D0* E0* F0* G0*", 0, "L",
       "take 0"},
      {"storers stay while idlers hold slots, young or not", "L1* L1* L1* D0 E0", 0, "M", "wait"},
      {"storers stay while idlers hold slots; the idler goes", "L1* L1* L1* D0* E0", 0, "M", "take 3"},
      {"a storer gives way when no idler holds a slot", "L1* L1 L1", 0, "M", "take 0"},
      {"no object before an object, whatever the addresses", "A1* A1* A1* B0*", 0, "C", "take 3"},
      {"among equals the address holding most goes first", "A0* B0* B0* C0*", 0, "D", "take 1"},
      {"among equals at one address the longest-served goes first", "B0 B0* B0*", 0, "D", "take 1"},
      {"waiting senders are served in the order they came", "L1 A0* A0 A0 A0 A0", 0, "L L", "take 1, wait"},
      {"parallel associations of an address wait alike", "A0 A0 A0 A0", 0, "C C D", "wait, wait, wait"},
      {"parallel associations wait alike even where the second could take no slot", "A0 A0", 0, "C C",
       "wait, wait"},
      {"the crowd's own newcomer that waited before waits on", "A0* A0* B0* B0*", 0, "A~", "wait"},
      {"one cut is not cut again for the next", "A0* A0 A0", 0, "C D", "take 0, wait"},
      {"an address that gave way lately takes no other's slot", "A0* A0*", 0, "B!", "refuse"},
      {"an address that gave way lately still takes a free slot", "A0*", 1, "B!", "free"},
      {"none to displace: refused at once", "A1* B1*", 0, "A", "refuse"},
  };
  for (const Case& c : cases) {
    // The fourth argument is left at its default here; the check after the loop passes it.
    EXPECT_EQ(Verdicts(SlotAdmission::Judge(Holders(c.holders), c.free_slots, Line(c.line))), c.expected)
        << c.what << " (" << c.holders << "; " << c.line << ")";
  }
  // Same holders and newcomer as the last row of the table, which expects "refuse"; only the added
  // 1 turns the verdict into a wait.
  EXPECT_EQ(Verdicts(SlotAdmission::Judge(Holders("A1* B1*"), 0, Line("A"), 1)), "wait")
      << "none to displace, but a slot is being given back or taken: it may come free";
}

TEST(SlotAdmission, TheLineIsBounded) {
  // No holder is marked as able to give way and no slot is free, so no newcomer can be given one,
  // and the verdicts can differ only between waiting and refusal.
  const std::vector<SlotHolder> holders = Holders("A0 A0 A0 A0");
  std::vector<SlotNewcomer> line;
  // Runs to kMostWaiting inclusive, which makes one newcomer more than the bound. Each has an
  // address of its own, so that the rules on several newcomers from one address do not decide the
  // outcome.
  for (std::size_t i = 0; i <= kMostWaiting; ++i) line.push_back({"N" + std::to_string(i), false});
  const std::vector<SlotVerdict> verdicts = SlotAdmission::Judge(holders, 0, line);
  EXPECT_EQ(verdicts.front().kind, SlotVerdict::kWait);
  // The last place within the bound; together with the refusal expected right after it, this pins
  // the limit exactly, so an off-by-one either way fails.
  EXPECT_EQ(verdicts[kMostWaiting - 1].kind, SlotVerdict::kWait);
  EXPECT_EQ(verdicts.back().kind, SlotVerdict::kRefuse) << "past the bound one is refused, not queued";
}
