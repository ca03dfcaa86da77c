// atlasdump/AtlasReader.h
// Reads an atlas folder back into the manifest form from the file formats alone (it shares only
// the descrambler, the element cipher and zlib with the program) and checks what the program's
// loader relies on. Files are named by their path under the folder ("Viewer/Zodu/B5.zip.tiny").
// Main thread (the descrambler is process-wide).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atlasgen/Manifest.h"

namespace atlasdump {

struct AtlasReading {
  atlasgen::Manifest manifest;
  // What the loader reads but takes in its own way (a pair it skips, a stream longer than five
  // times its file); the atlas still counts as read.
  std::vector<std::string> notes;
};

// Throws Broken with the file, record and field when a file is one the loader would refuse or
// could not use.
AtlasReading ReadAtlas(const std::string& folder, int32_t area);

// Exit statuses of atlasdump.
enum class Verdict { Read = 0, Refused = 1, Usage = 2, Differs = 3 };

struct CheckResult {
  Verdict verdict = Verdict::Read;
  std::vector<std::string> messages;  // the notes, then the refusal or the first difference
  std::string manifest;               // the manifest text read back (empty when refused)
};

// Reads the atlas and compares it with the expected manifest text (named expected_name in
// messages); an empty expected_name only reads.
CheckResult CheckAtlas(const std::string& folder, int32_t area, const std::string& expected,
                       const std::string& expected_name);

}  // namespace atlasdump
