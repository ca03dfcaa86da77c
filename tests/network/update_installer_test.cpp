#include "network/UpdateInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/SHA2.h"
#include "network/UpdateManifest.h"
#include "support/TempFolder.h"

namespace update_installer_test {

namespace {

ManifestEntry EntryFor(const std::string& path, const std::string& content) {
  return {Sha256Hex(content), content.size(), path};
}

struct Keys {
  Keys() { EXPECT_TRUE(GenerateUpdateKeyPair(secret, open)); }
  std::string secret, open;
};

// A quarantine holding an update folder file, a module and their manifest, spoiled as a case says.
TEST(UpdateInstaller, InstallsOnlyASignedUntouchedUpdate) {
  const Keys ours, theirs;
  const struct {
    const char* label;
    bool installed;
    void (*spoil)(const TempFolder& quarantine, std::string& manifest, const Keys& ours, const Keys& theirs);
  } cases[] = {
      {"signed and untouched", true, [](const TempFolder&, std::string&, const Keys&, const Keys&) {}},
      {"unsigned", false,
       [](const TempFolder&, std::string& m, const Keys&, const Keys&) { m = m.substr(m.find('\n') + 1); }},
      {"a tampered file", false,
       [](const TempFolder& q, std::string&, const Keys&, const Keys&) { q.WriteFile("Download/tool.dat", "TOOL v2"); }},
      {"a missing file", false,
       [](const TempFolder& q, std::string&, const Keys&, const Keys&) { std::filesystem::remove(q / "Modules/m.bin"); }},
      {"an altered manifest", false,
       [](const TempFolder&, std::string& m, const Keys&, const Keys&) { m.back() = 'X'; }},
      {"signed with another key", false,
       [](const TempFolder&, std::string& m, const Keys&, const Keys& other) {
         m = SignedManifestText(m.substr(m.find('\n') + 1), other.secret);
       }},
      {"no manifest", false, [](const TempFolder&, std::string& m, const Keys&, const Keys&) { m.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder quarantine, base;
    quarantine.WriteFile("Download/tool.dat", "tool v2");
    quarantine.WriteFile("Modules/m.bin", std::string("\0mod", 4));
    quarantine.WriteFile("Download/stray.exe", "not listed");
    std::string manifest =
        SignedManifestText(ManifestBody(1, {EntryFor("Download/tool.dat", "tool v2"),
                                            EntryFor("Modules/m.bin", std::string("\0mod", 4))}),
                           ours.secret);
    ASSERT_FALSE(manifest.empty());
    c.spoil(quarantine, manifest, ours, theirs);
    if (!manifest.empty()) quarantine.WriteFile(kUpdateManifestPath, manifest);
    base.WriteFile("Viewer/tool.dat", "tool v1");

    const InstallResult result = InstallUpdate(quarantine.Path(), base.Path(), ours.open);
    EXPECT_EQ(result.installed, c.installed) << result.refusal;
    if (c.installed) {
      EXPECT_EQ(result.files, 2);
      EXPECT_EQ(ReadWholeFile(base / "Viewer/tool.dat"), "tool v2");
      EXPECT_EQ(ReadWholeFile(base / "Modules/m.bin"), std::string("\0mod", 4));
      EXPECT_EQ(RelativePathsUnder(base.Path()),
                (std::set<std::string>{"Viewer", "Viewer/tool.dat", "Viewer/update.version",
                                       "Modules", "Modules/m.bin"}))
          << "the unlisted file and the manifest are not installed";
      EXPECT_EQ(InstalledUpdateVersion(base.Path()), 1);
    } else {
      EXPECT_EQ(RelativePathsUnder(base.Path()), (std::set<std::string>{"Viewer", "Viewer/tool.dat"}));
      EXPECT_EQ(ReadWholeFile(base / "Viewer/tool.dat"), "tool v1");
    }
    EXPECT_TRUE(RelativePathsUnder(quarantine.Path()).empty()) << "the quarantine is emptied every run";
  }
}

// A signed update could be sent again later (or an older signed one instead of a newer), and was
// installed each time. Now an update installs only when its signed version is above the installed.
TEST(UpdateInstaller, AnUpdateNotNewerThanTheInstalledOneIsARefusedReplay) {
  const Keys keys;
  // installed version file, manifest's version line -> installed
  const struct {
    const char* installed;  // nullptr: no file
    const char* version_line;
    bool expected;
  } cases[] = {
      {nullptr, "version 1", true},  {"1\n", "version 1", false},    {"1\n", "version 2", true},
      {"3\n", "version 2", false},   {"garbage", "version 1", true}, {nullptr, "version 0", false},
      {nullptr, "version x", false}, {nullptr, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.installed ? c.installed : "none") + " / " + c.version_line);
    TempFolder quarantine, base;
    quarantine.WriteFile("Download/tool.dat", "tool v2");
    base.WriteFile("Viewer/tool.dat", "tool v1");
    if (c.installed != nullptr) base.WriteFile("Viewer/update.version", c.installed);
    std::string body = ManifestBody(1, {EntryFor("Download/tool.dat", "tool v2")});
    body = std::string(c.version_line) + "\n" + body.substr(body.find('\n') + 1);
    quarantine.WriteFile(kUpdateManifestPath, SignedManifestText(body, keys.secret));
    const InstallResult result = InstallUpdate(quarantine.Path(), base.Path(), keys.open);
    EXPECT_EQ(result.installed, c.expected) << result.refusal;
    EXPECT_EQ(ReadWholeFile(base / "Viewer/tool.dat"), c.expected ? "tool v2" : "tool v1");
    if (c.expected) EXPECT_EQ(InstalledUpdateVersion(base.Path()), std::atoll(c.version_line + 8));
  }
}

TEST(UpdateManifest, RefusesLinesThatCouldPlaceAFileOutsideAndKeysThatAreNotKeys) {
  const Keys keys;
  for (const char* path : {"../evil", "/etc/evil", "Download/../../evil", "a\\..\\b"}) {
    SCOPED_TRACE(path);
    const std::string text =
        SignedManifestText(ManifestBody(1, {EntryFor(path, "x")}), keys.secret);
    EXPECT_FALSE(VerifyManifest(text, keys.open).accepted);
  }
  const std::string fine =
      SignedManifestText(ManifestBody(1, {EntryFor("Viewer/a", "x")}), keys.secret);
  EXPECT_TRUE(VerifyManifest(fine, keys.open).accepted);
  EXPECT_FALSE(VerifyManifest(fine, "").accepted) << "no key set: nothing is trusted";
  EXPECT_FALSE(VerifyManifest(fine, keys.open.substr(2) + "zz").accepted);
}

}  // namespace

}  // namespace update_installer_test
