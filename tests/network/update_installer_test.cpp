#include "network/UpdateInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/SHA2.h"
#include "logged_lines.h"
#include "network/Runner.h"
#include "network/UpdateJournal.h"
#include "network/UpdateManifest.h"
#include "support/SmallFileSystem.h"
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

// Every file of the base folder, relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
  return files;
}

// An update onto a disk with room for its download but not its install put some files in place
// (2 of 4 seen), logged "installed 2 files" and said no reason. Now nothing is installed, no
// "installed" line is written, no staged file stays, and the file and the system's reason are logged.
TEST(UpdateInstaller, AnUpdateTheDiskHasNoRoomForInstallsNothingAndSaysWhy) {
  const Keys keys;
  const std::vector<std::string> names = {"Viewer/a.dat", "Viewer/b.dat", "Modules/c.bin", "Viewer/d.dat"};
  // free bytes left once the download is in -> what the failure names
  const struct {
    const char* label;
    std::uintmax_t room;
  } cases[] = {{"no room at all", 0}, {"room for a file and a half", 36 * 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SmallFileSystem disk(256);
    VEXA_SKIP_UNLESS_MOUNTED(disk);
    const std::string base = disk.Path(), quarantine = disk / "Download.quarantine";
    std::vector<ManifestEntry> entries;
    for (const std::string& name : names) {
      const std::string listed = name.rfind("Viewer/", 0) == 0 ? "Download/" + name.substr(7) : name;
      const std::string content(24 * 1024, name.back());
      std::filesystem::create_directories(std::filesystem::path(quarantine + "/" + listed).parent_path());
      std::ofstream(quarantine + "/" + listed, std::ios::binary) << content;
      entries.push_back(EntryFor(listed, content));
      std::filesystem::create_directories(std::filesystem::path(base + "/" + name).parent_path());
      std::ofstream(base + "/" + name, std::ios::binary) << name << " v1";
    }
    std::ofstream(quarantine + "/" + kUpdateManifestPath, std::ios::binary)
        << SignedManifestText(ManifestBody(2, entries), keys.secret);
    std::ofstream(base + "/" + kInstalledVersionPath) << "1\n";
    disk.Fill();
    std::filesystem::resize_file(disk / "filler", std::filesystem::file_size(disk / "filler") - c.room);
    std::map<std::string, std::string> before = FilesUnder(base);
    for (auto it = before.begin(); it != before.end();)
      it = it->first.rfind("Download.quarantine", 0) == 0 ? before.erase(it) : std::next(it);

    const LoggedLines log;
    const InstallResult result = InstallUpdate(quarantine, base, keys.open);
    EXPECT_FALSE(result.installed);
    EXPECT_EQ(result.files, 0);
    EXPECT_NE(result.refusal.find("no space left on device"), std::string::npos) << result.refusal;
    EXPECT_EQ(FilesUnder(base), before) << "every target as it was, no staged file, no journal";
    EXPECT_EQ(InstalledUpdateVersion(base), 1);
    EXPECT_FALSE(log.Has("Update: installed")) << log.Text();
    EXPECT_TRUE(log.Has("could not install version 2: ")) << log.Text();
    EXPECT_TRUE(log.Has(": no space left on device")) << log.Text();
  }
}

// A kill during the install left it half-installed (6 of 8 kills) and a temporary of up to 36 MB
// beside the targets for ever. Now the next run finds the journal the stopped one left: staged
// files of an install that had not begun its renames are removed, one that had is finished.
TEST(UpdateInstaller, TheNextRunClearsOrFinishesTheInstallAKillStopped) {
  // the journal, the staged files still there (b cut short while staging), the targets already new
  //   -> the targets and the version afterwards
  const std::string both = "Viewer/a.dat.update-staged\nModules/b.bin.update-staged\n";
  const struct {
    const char* label;
    std::string journal;
    bool a_staged;
    const char* b_staged;  // its bytes; nullptr: not there
    bool a_new, b_new;
    bool installed;
  } cases[] = {
      {"killed while staging", "staging 2\n" + both, true, "b v", false, false, false},
      {"killed before the second was staged", "staging 2\n" + both, true, nullptr, false, false, false},
      {"killed before the first rename", "installing 2\n" + both, true, "b v2", false, false, true},
      {"killed after the first rename", "installing 2\n" + both, false, "b v2", true, false, true},
      {"killed before the version was recorded", "installing 2\n" + both, false, nullptr, true, true, true},
      {"a record it never writes", "installing 2\n../outside.update-staged\n", true, "b v2", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base;
    base.WriteFile(kInstalledVersionPath, "1\n");
    base.WriteFile("Viewer/a.dat", c.a_new ? "a v2" : "a v1");
    base.WriteFile("Modules/b.bin", c.b_new ? "b v2" : "b v1");
    if (c.a_staged) base.WriteFile(std::string("Viewer/a.dat") + kStagedSuffix, "a v2");
    if (c.b_staged != nullptr) base.WriteFile(std::string("Modules/b.bin") + kStagedSuffix, c.b_staged);
    base.WriteFile(kUpdateJournalPath, c.journal);
    const LoggedLines log;

    // Every run begins with it, also one that finds no host to ask.
    CThread::StopOnDestroy<Runner> runner([&base] {
      RunnerOptions options;
      options.baseFolder = base.Path();
      return options;
    }());
    runner.RunOnce();

    std::map<std::string, std::string> expected = {{"Viewer/a.dat", "a v1"}, {"Modules/b.bin", "b v1"},
                                                   {kInstalledVersionPath, "1\n"}};
    if (c.installed) expected = {{"Viewer/a.dat", "a v2"}, {"Modules/b.bin", "b v2"}, {kInstalledVersionPath, "2\n"}};
    if (c.a_new) expected["Viewer/a.dat"] = "a v2";
    if (c.b_new) expected["Modules/b.bin"] = "b v2";
    if (std::string(c.label) == "a record it never writes") {
      expected[std::string("Viewer/a.dat") + kStagedSuffix] = "a v2";  // not its own: left alone
      expected[std::string("Modules/b.bin") + kStagedSuffix] = "b v2";
    }
    EXPECT_EQ(FilesUnder(base.Path()), expected) << "no staged file and no journal left";
    EXPECT_EQ(log.Has("Update: installed 2 files of version 2"), c.installed) << log.Text();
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
