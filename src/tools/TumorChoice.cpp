/*
 * Holds tumour records against a TumorChoice in two ways. RecordFitsChoice takes an empty text as
 * a wildcard, so it can judge a half-made choice, while FindChosenTumor wants exact texts and
 * returns an index into the list it was given.
 */
#include "tools/TumorChoice.h"

#include "atlas/TumorList.h"

namespace {
// An empty choice matches every text.
bool Matches(const std::string& chosen, const std::string& field) { return chosen.empty() || chosen == field; }

// CaseSex::None fails both halves, so FindChosenTumor finds nothing until a sex is chosen;
// RecordFitsChoice lets such a choice pass.
bool IsForSex(const TumorRecord& record, CaseSex sex) {
  return (sex == CaseSex::Male && record.forMale != 0) || (sex == CaseSex::Female && record.forFemale != 0);
}
}  // namespace

bool RecordFitsChoice(const TumorRecord& record, const TumorChoice& choice) {
  if (choice.sex == CaseSex::Male && record.forMale == 0) return false;
  if (choice.sex == CaseSex::Female && record.forFemale == 0) return false;
  if (record.bodyArea != choice.bodyArea) return false;
  if (choice.side == kSideMidline && record.midline != 1) return false;
  return Matches(choice.site, record.siteName) && Matches(choice.cellType, record.cellType) &&
         Matches(choice.tStage, record.tCategory) && Matches(choice.nStage, record.nCategory);
}

int32_t FindChosenTumor(const std::vector<std::shared_ptr<TumorRecord>>& list, const TumorChoice& choice) {
  for (size_t i = 0; i < list.size(); ++i) {
    const TumorRecord* record = list[i].get();
    if (record == nullptr || !IsForSex(*record, choice.sex)) continue;
    if (record->bodyArea != choice.bodyArea || record->siteName != choice.site) continue;
    // Only the side "Midline" excludes records here; a midline record can still be found with
    // "Left" or "Right".
    if (record->midline != 1 && choice.side == kSideMidline) continue;
    if (record->cellType == choice.cellType && record->tCategory == choice.tStage &&
        record->nCategory == choice.nStage)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t SideOrientation(const std::string& side) {
  if (side == kSideLeft) return 0;
  if (side == kSideRight) return 1;
  if (side == kSideMidline) return 2;
  return -1;
}
