// atlasdump/ModelText.h
// Checks a model of the element file, a VTK legacy polygon-data text, for what the loader's mesh
// reader takes on trust: a POINTS section, no NaN coordinate, and every cell's point index below
// the point count (cells written inline, or as OFFSETS and CONNECTIVITY arrays). Pure function.
#pragma once

#include <cstdint>
#include <string>

namespace atlasdump {

struct ModelSummary {
  uint32_t points = 0;   // as declared after POINTS
  bool checked = false;  // false for a BINARY text, whose values are not looked at
};

// where names the model in messages ("Viewer/Zodu/Z5.zip.tiny: element record 2 (UID 5000013),
// model"); throws Broken with it and what is wrong.
ModelSummary CheckModelText(const std::string& text, const std::string& where);

}  // namespace atlasdump
