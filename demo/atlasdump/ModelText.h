// atlasdump/ModelText.h
// Checks a model of the element file, a VTK legacy polygon-data text, with the loader's own mesh
// reader, which refuses a text it cannot read whole (counts past the end, point indices past the
// point count, coordinates that are not finite). Pure function.
#pragma once

#include <cstdint>
#include <string>

namespace atlasdump {

struct ModelSummary {
  uint32_t points = 0;  // the points read
};

// where names the model in messages ("Viewer/Zodu/Z5.zip.tiny: element record 2 (UID 5000013),
// model"); throws Broken with it and what is wrong.
ModelSummary CheckModelText(const std::string& text, const std::string& where);

}  // namespace atlasdump
