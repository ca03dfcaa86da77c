// gui/FontLookup.cpp
#include "gui/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Log.h"
#include "gui/ToolkitContext.h"

namespace {

struct Alias {
  const char* name;    // as the program's font lists write it
  const char* family;  // fontconfig family
  int weight;          // FC_WEIGHT_*
  const char* style;   // for the log
};

const Alias kAliases[] = {
    {"Arial", "Liberation Sans", FC_WEIGHT_REGULAR, "Regular"},
    {"Helvetica", "Liberation Sans", FC_WEIGHT_REGULAR, "Regular"},
    {"Arial Bold", "Liberation Sans", FC_WEIGHT_BOLD, "Bold"},
    {"Courier New", "Liberation Mono", FC_WEIGHT_REGULAR, "Regular"},
    {"Courier", "Liberation Mono", FC_WEIGHT_REGULAR, "Regular"},
    {"Consolas", "DejaVu Sans Mono", FC_WEIGHT_REGULAR, "Book"},
    {"Terminal", "DejaVu Sans Mono", FC_WEIGHT_REGULAR, "Book"},
    {"System", "DejaVu Sans Mono", FC_WEIGHT_REGULAR, "Book"},
};

// The files of upright, normal-width faces of exactly this family and weight. FcFontList matches
// the pattern without substituting other families.
std::vector<std::string> ListFaceFiles(const Alias& alias) {
  std::vector<std::string> files;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias.family));
  FcPatternAddInteger(pattern, FC_WEIGHT, alias.weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        files.emplace_back(reinterpret_cast<const char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(files.begin(), files.end());  // the same face installed twice: always the same file
  return files;
}

}  // namespace

std::optional<FoundFont> FindSystemFontFile(const std::string& name) {
  const Alias* alias = nullptr;
  for (const Alias& a : kAliases)
    if (name == a.name) alias = &a;
  if (alias == nullptr) return std::nullopt;
  const std::string face = std::string(alias->family) + " " + alias->style;

  const std::string pinned = PinnedFontFile();
  if (!pinned.empty()) return FoundFont{face + " (pinned: " + pinned + ")", pinned};

  if (!FcInit()) {
    Log("ERROR: FcInit failed");
    return std::nullopt;
  }
  const std::vector<std::string> files = ListFaceFiles(*alias);
  if (files.empty()) return std::nullopt;
  return FoundFont{face + " (" + files.front() + ")", files.front()};
}

void PinFontFile(const std::string& path) {
  ToolkitContext& toolkit = Toolkit();
  std::lock_guard<std::mutex> guard(toolkit.PinLock);
  toolkit.PinnedFontFile = path;
}

std::string PinnedFontFile() {
  ToolkitContext& toolkit = Toolkit();
  std::lock_guard<std::mutex> guard(toolkit.PinLock);
  return toolkit.PinnedFontFile;
}
