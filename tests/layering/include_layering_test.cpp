// Reads every #include line under src/ and checks it against the layering of the libraries:
// a folder includes its own headers and those of the layers it stands on, never one above it,
// and only src/platform includes SDL, X11 or POSIX system headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each folder of src/ and the layers right below it; what those stand on is allowed too.
//   platform < core < gui < volume < atlas data < atlas views < tools < viewer
//   logic, network, dicom and templates stand on core beside the chain; the atlas's data stands on
//   core alone (no toolkit, no volume), its views on the data and the volumes.
const std::map<std::string, std::vector<std::string>> kLayers = {
    {"platform", {}},
    {"core", {"platform"}},
    {"gui", {"core"}},
    {"volume", {"gui"}},
    {"atlas", {"core"}},
    {"atlasviews", {"atlas", "volume"}},
    {"logic", {"core"}},
    {"network", {"core"}},
    {"dicom", {"core"}},
    {"templates", {"core"}},
    {"tools", {"atlasviews", "logic", "network"}},
    {"viewer", {"tools", "dicom", "templates"}},
    {"datatool", {"volume"}},  // the command-line data tool works on volumes
};

// The one system library outside src/platform allowed to touch the operating system's own
// headers: the toolkit's font look-up asks fontconfig directly.
const std::set<std::string> kSystemHeaderExceptions = {"gui/FontLookup.cpp:fontconfig/fontconfig.h"};

// SDL, X11 and POSIX-only headers (those of ISO C and C++ are everywhere's).
bool IsPlatformHeader(const std::string& header) {
  static const std::vector<std::string> kPrefixes = {"SDL", "X11/", "GL/glx", "sys/", "netinet/",
                                                     "arpa/", "net/", "fontconfig/"};
  static const std::set<std::string> kPosix = {
      "unistd.h", "fcntl.h",    "dirent.h",  "pthread.h", "dlfcn.h",   "poll.h",    "pwd.h",
      "grp.h",    "spawn.h",    "termios.h", "netdb.h",   "ifaddrs.h", "semaphore.h", "sched.h",
      "syslog.h", "ftw.h",      "fnmatch.h", "glob.h",    "libgen.h",  "strings.h", "utime.h",
      "wordexp.h", "execinfo.h", "signal.h", "aio.h",     "mqueue.h",  "utmpx.h",   "ucontext.h"};
  if (kPosix.count(header) != 0) return true;
  return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                     [&](const std::string& p) { return header.compare(0, p.size(), p) == 0; });
}

// Every layer a folder may include, itself and all below it.
std::set<std::string> Reachable(const std::string& folder) {
  std::set<std::string> seen;
  std::vector<std::string> open = {folder};
  while (!open.empty()) {
    const std::string layer = open.back();
    open.pop_back();
    if (!seen.insert(layer).second) continue;
    const auto below = kLayers.find(layer);
    if (below != kLayers.end()) open.insert(open.end(), below->second.begin(), below->second.end());
  }
  return seen;
}

struct Include {
  std::string file;    // relative to src/, e.g. "gui/Form.cpp"
  int line = 0;
  bool quoted = false;
  std::string header;  // as written between the quotes or brackets
};

std::vector<Include> ReadIncludes(const fs::path& src) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".c")) {
      continue;
    }
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      // The expression is slow in a sanitizer build; most lines cannot match it.
      if (text.find("include") == std::string::npos) continue;
      std::smatch m;
      if (!std::regex_search(text, m, kInclude)) continue;
      includes.push_back({fs::relative(entry.path(), src).generic_string(), number, m[1] == "\"", m[2]});
    }
  }
  return includes;
}

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// The src/ folder a project include reaches, or "" for an outside header.
std::string IncludedLayer(const fs::path& src, const Include& include) {
  if (include.quoted) {
    const fs::path beside = (src / include.file).parent_path() / include.header;
    if (fs::exists(beside)) {
      return TopFolder(fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(src)).generic_string());
    }
  }
  if (fs::exists(src / include.header)) return TopFolder(include.header);
  return "";
}

// "file:line includes header" for each include against the rules.
std::vector<std::string> LayeringFaults(const fs::path& src) {
  std::vector<std::string> faults;
  for (const Include& include : ReadIncludes(src)) {
    const std::string where = include.file + ":" + std::to_string(include.line) + " includes " + include.header;
    const std::string folder = TopFolder(include.file);
    if (kLayers.count(folder) == 0) {
      faults.push_back(where + ": folder \"" + folder + "\" is in no layer");
      continue;
    }
    const std::string target = IncludedLayer(src, include);
    if (!target.empty()) {
      if (Reachable(folder).count(target) == 0) faults.push_back(where + ": " + folder + " may not use " + target);
    } else if (folder != "platform" && IsPlatformHeader(include.header) &&
               kSystemHeaderExceptions.count(include.file + ":" + include.header) == 0) {
      faults.push_back(where + ": only platform includes SDL, X11 or POSIX headers");
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(IncludeLayering, EveryIncludeUnderSrcKeepsToTheLayers) {
  const fs::path src = VEXA_SOURCE_DIR "/src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // The scan must see the tree, or an empty list proves nothing.
  ASSERT_GT(ReadIncludes(src).size(), 1000u);
  std::string report;
  for (const std::string& fault : LayeringFaults(src)) report += fault + "\n";
  EXPECT_TRUE(report.empty()) << report;
}

// Each case: files of a small src/ tree, and the faults the check must name (none when empty).
TEST(IncludeLayering, TheRulesNameEachFault) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"downward and sideways-on-core includes pass",
       {{"core/A.h", "#include \"platform/P.h\"\n"}, {"platform/P.h", ""},
        {"network/N.cpp", "#include \"core/A.h\"\n#include <vector>\n#include <GL/glew.h>\n"},
        {"viewer/shell/S.cpp", "#include \"tools/T.h\"\n#include \"dicom/D.h\"\n"},
        {"tools/T.h", "#include \"network/N.h\"\n"}, {"network/N.h", ""}, {"dicom/D.h", ""}},
       {}},
      {"an upward include",
       {{"core/A.cpp", "#include \"core/A.h\"\n  #  include \"gui/Form.h\"\n"}, {"core/A.h", ""},
        {"gui/Form.h", ""}},
       {"core/A.cpp:2 includes gui/Form.h: core may not use gui"}},
      {"a side layer reaching another",
       {{"network/N.cpp", "#include \"dicom/D.h\"\n"}, {"dicom/D.h", ""}},
       {"network/N.cpp:1 includes dicom/D.h: network may not use dicom"}},
      {"a relative include that climbs into another layer",
       {{"gui/W.cpp", "#include \"../atlas/Scene.h\"\n#include \"W.h\"\n"}, {"gui/W.h", ""},
        {"atlas/Scene.h", ""}},
       {"gui/W.cpp:1 includes ../atlas/Scene.h: gui may not use atlas"}},
      {"system headers of the platform outside it",
       {{"core/Files.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n#include <cstdio>\n"},
        {"gui/Keys.cpp", "#include <SDL2/SDL.h>\n#include <X11/Xlib.h>\n"},
        {"platform/Ok.cpp", "#include <unistd.h>\n#include <SDL.h>\n"}},
       {"core/Files.cpp:1 includes unistd.h: only platform includes SDL, X11 or POSIX headers",
        "core/Files.cpp:2 includes sys/stat.h: only platform includes SDL, X11 or POSIX headers",
        "gui/Keys.cpp:1 includes SDL2/SDL.h: only platform includes SDL, X11 or POSIX headers",
        "gui/Keys.cpp:2 includes X11/Xlib.h: only platform includes SDL, X11 or POSIX headers"}},
      {"fontconfig only in the toolkit's font look-up",
       {{"gui/FontLookup.cpp", "#include <fontconfig/fontconfig.h>\n"},
        {"gui/Other.cpp", "#include <fontconfig/fontconfig.h>\n"}},
       {"gui/Other.cpp:1 includes fontconfig/fontconfig.h: only platform includes SDL, X11 or POSIX headers"}},
      {"the atlas's data reaching the toolkit or the volumes; its views may",
       {{"atlas/A.cpp", "#include \"gui/Form.h\"\n#include \"volume/V.h\"\n#include \"core/C.h\"\n"},
        {"atlasviews/V.cpp", "#include \"atlas/A.h\"\n#include \"volume/V.h\"\n#include \"gui/Form.h\"\n"},
        {"gui/Form.h", ""}, {"volume/V.h", ""}, {"core/C.h", ""}, {"atlas/A.h", ""}},
       {"atlas/A.cpp:1 includes gui/Form.h: atlas may not use gui",
        "atlas/A.cpp:2 includes volume/V.h: atlas may not use volume"}},
      {"a folder outside the table",
       {{"extras/E.cpp", "#include \"core/A.h\"\n"}, {"core/A.h", ""}},
       {"extras/E.cpp:1 includes core/A.h: folder \"extras\" is in no layer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder src;
    for (const auto& [name, text] : c.files) src.WriteFile(name, text);
    EXPECT_EQ(LayeringFaults(src.Path()), c.faults);
  }
}

}  // namespace
