// tools/TumorChoice.h
// What the case start form (tools/BodyAreaSelectionForm.h) has chosen so far: sex, body area,
// tumour site, side and staging; and the rules that hold the atlas scene's tumour records
// (atlas/TumorList.h) against it: which records still fit the choices (the entries the form offers
// next), which record a finished choice stands for, and the scene side a chosen side stands for.
// Plain values and functions; they read the records they are given and nothing program-wide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TumorRecord;

enum class CaseSex { None, Male, Female };

// The texts of the side drop-down.
inline constexpr const char* kSideRight = "Right";
inline constexpr const char* kSideLeft = "Left";
inline constexpr const char* kSideMidline = "Midline";

struct TumorChoice {
  CaseSex sex = CaseSex::None;
  int32_t bodyArea = -1;
  std::string site;      // the tumour's name; "" while none is chosen
  std::string side;      // kSideRight, kSideLeft, kSideMidline or ""
  std::string cellType;  // "" while none is chosen
  std::string tStage;
  std::string nStage;
};

// Whether the record still fits the choices made so far:
//   sex Male / Female       the record's for-male / for-female flag is set (no sex: any record)
//   body area               equal
//   site, cell type, T, N   equal, or nothing chosen
//   side "Midline"          the record's midline flag is 1; "Left", "Right" and "" keep every record
bool RecordFitsChoice(const TumorRecord& record, const TumorChoice& choice);

// The index of the first record, in list order, that the finished choice stands for: a sex is
// chosen and the record is for it, the body area and site are equal, a record without the midline
// flag is not chosen with the side "Midline", and cell type, T and N are exactly equal (here
// nothing chosen matches only an empty field). -1 when no record fits. Absent entries are skipped.
int32_t FindChosenTumor(const std::vector<std::shared_ptr<TumorRecord>>& list, const TumorChoice& choice);

// The scene side of a chosen side: "Left" 0, "Right" 1, "Midline" 2, anything else -1.
int32_t SideOrientation(const std::string& side);
