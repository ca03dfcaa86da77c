// atlas/TumorList.h
// The tumour list (tumors.tss) that the case-start form chooses from: per record the sexes and
// body area it belongs to, four texts matched against the form's choices, the two values handed to
// tumour mode, the midline switch and the stored pairs. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

struct TumorRecord {
  uint8_t forMale = 0;
  uint8_t forFemale = 0;
  int32_t bodyArea = 0;
  std::string siteName;   // matched against the chosen site
  std::string cellType;   // the form's second choice
  std::string tCategory;  // third
  std::string nCategory;  // fourth
  int32_t firstValue = 0;
  int32_t secondValue = 0;
  uint8_t midline = 0;  // 1: the side choice does not restrict the record
  uint8_t flag = 0;
  std::vector<uint8_t> pairs;  // 8 bytes a pair
};

// The program-wide list; an entry may be absent (null).
std::vector<std::shared_ptr<TumorRecord>>& TheTumorList();
// The chosen tumour's index: 0 at start, after loading and on Home.
int32_t& TumorListIndex();
// Replaces the list with the file's records; a refused file leaves it empty.
void LoadTumorList(const std::string& path = "");
bool ParseTumorList(std::istream& in, const std::string& source,
                    std::vector<std::shared_ptr<TumorRecord>>& list);
