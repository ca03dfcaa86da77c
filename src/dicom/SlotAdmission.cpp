#include "dicom/SlotAdmission.h"

#include <map>
#include <tuple>

std::vector<SlotVerdict> SlotAdmission::Judge(const std::vector<SlotHolder>& holders, int free_slots,
                                              const std::vector<SlotNewcomer>& line, int in_transit) {
  std::map<std::string, int> held;  // slots, and newcomers waiting, by address
  for (const SlotHolder& holder : holders) ++held[holder.address];
  std::vector<bool> gone(holders.size(), false);  // given way to a newcomer earlier in the line
  int without_object = 0;
  for (const SlotHolder& holder : holders) without_object += !holder.stored_object;
  std::size_t waiting = 0;
  std::map<std::string, bool> address_waits;  // a newcomer of the address waits ahead
  std::vector<SlotVerdict> verdicts;
  for (const SlotNewcomer& newcomer : line) {
    SlotVerdict verdict;
    const int n = held[newcomer.address];
    if (free_slots > 0) {
      --free_slots;
      verdict.kind = SlotVerdict::kTakeFreeSlot;
    } else if (!newcomer.address_gave_way_lately) {
      // Whether it may take the holder's slot; when alone: as if its address held none.
      const auto displaceable = [&](std::size_t i, bool alone) {
        const SlotHolder& holder = holders[i];
        if (gone[i] || (holder.stored_object && without_object > 0)) return false;
        return alone || n == 0 || held[holder.address] >= n + 2;
      };
      const auto rank = [&](std::size_t i) {
        return std::make_tuple(holders[i].stored_object, -held[holders[i].address], holders[i].since);
      };
      bool any = false, any_were_it_alone = false;
      std::size_t chosen = holders.size();
      for (std::size_t i = 0; i < holders.size(); ++i) {
        any_were_it_alone = any_were_it_alone || displaceable(i, true);
        if (!displaceable(i, false)) continue;
        any = true;
        if (holders[i].may_give_way && (chosen == holders.size() || rank(i) < rank(chosen))) chosen = i;
      }
      // The parallel associations of a sender wait like its first, not refused for it.
      const bool waits_alike = (address_waits[newcomer.address] || newcomer.waited) && any_were_it_alone;
      if (chosen < holders.size()) {
        verdict = {SlotVerdict::kTakeSlotOf, chosen};
        gone[chosen] = true;
        --held[holders[chosen].address];
        without_object -= !holders[chosen].stored_object;
      } else if ((any || in_transit > 0 || waits_alike) && waiting < kMostWaiting) {
        verdict.kind = SlotVerdict::kWait;
        ++waiting;
        address_waits[newcomer.address] = true;
      }
    }
    // A newcomer with a slot holds it without an object; one waiting counts for its address too.
    if (verdict.kind != SlotVerdict::kRefuse) ++held[newcomer.address];
    if (verdict.kind == SlotVerdict::kTakeFreeSlot || verdict.kind == SlotVerdict::kTakeSlotOf) ++without_object;
    verdicts.push_back(verdict);
  }
  return verdicts;
}
