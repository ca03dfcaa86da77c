#include "network/UpdateInstaller.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/ReplaceFile.h"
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

// The signed manifest of the update the stopped-install cases were installing: version 2 of
// Viewer/a.dat and Modules/b.bin.
std::string ManifestOfVersionTwo(const Keys& keys) {
  return SignedManifestText(ManifestBody(2, {EntryFor("Download/a.dat", "a v2"), EntryFor("Modules/b.bin", "b v2")}),
                            keys.secret);
}

// A run over the base folder that finds no host to ask: what every run does first.
void RunWithoutHosts(const TempFolder& base, const std::string& key) {
  CThread::StopOnDestroy<Runner> runner([&base, &key] {
    RunnerOptions options;
    options.baseFolder = base.Path();
    options.publicKeyHex = key;
    return options;
  }());
  runner.RunOnce();
}

// A kill during the install left it half-installed (6 of 8 kills) and a temporary of up to 36 MB
// beside the targets for ever. Now the next run finds the journal the stopped one left: staged
// files of an install that had not begun its renames are removed, one that had is finished.
TEST(UpdateInstaller, TheNextRunClearsOrFinishesTheInstallAKillStopped) {
  // the journal, the staged files still there (b cut short while staging), the targets already new
  // (the replaced one kept beside it) -> the targets and the version afterwards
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
  const Keys keys;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base;
    base.WriteFile(kInstalledVersionPath, "1\n");
    base.WriteFile("Viewer/a.dat", c.a_new ? "a v2" : "a v1");
    base.WriteFile("Modules/b.bin", c.b_new ? "b v2" : "b v1");
    if (c.a_new) base.WriteFile(std::string("Viewer/a.dat") + kKeptSuffix, "a v1");
    if (c.b_new) base.WriteFile(std::string("Modules/b.bin") + kKeptSuffix, "b v1");
    if (c.a_staged) base.WriteFile(std::string("Viewer/a.dat") + kStagedSuffix, "a v2");
    if (c.b_staged != nullptr) base.WriteFile(std::string("Modules/b.bin") + kStagedSuffix, c.b_staged);
    base.WriteFile(kUpdateJournalPath, c.journal);
    base.WriteFile(kKeptManifestPath, ManifestOfVersionTwo(keys));
    const LoggedLines log;

    // Every run begins with it, also one that finds no host to ask.
    RunWithoutHosts(base, keys.open);

    std::map<std::string, std::string> expected = {{"Viewer/a.dat", "a v1"}, {"Modules/b.bin", "b v1"},
                                                   {kInstalledVersionPath, "1\n"}};
    if (c.installed) expected = {{"Viewer/a.dat", "a v2"}, {"Modules/b.bin", "b v2"}, {kInstalledVersionPath, "2\n"}};
    if (std::string(c.label) == "a record it never writes") {
      expected[std::string("Viewer/a.dat") + kStagedSuffix] = "a v2";  // not its own: left alone
      expected[std::string("Modules/b.bin") + kStagedSuffix] = "b v2";
    }
    EXPECT_EQ(FilesUnder(base.Path()), expected) << "no staged or kept file, no journal left";
    EXPECT_EQ(log.Has("Update: installed 2 files of version 2"), c.installed) << log.Text();
  }
}

// Makes a file immutable for as long as the object lives (root on a file system that has the flag):
// no rename replaces it, no link names it again.
class ImmutableFile {
 public:
  explicit ImmutableFile(const std::string& path) : path_(path) { set_ = Flag(FS_IMMUTABLE_FL); }
  ~ImmutableFile() {
    if (set_) Flag(0);
  }
  bool Set() const { return set_; }

 private:
  bool Flag(int value) const {
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = (flags & ~FS_IMMUTABLE_FL) | value;
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
  }
  std::string path_;
  bool set_ = false;
};

// Writes a signed update of the files (listed paths and bytes) into the quarantine.
void FillQuarantine(const TempFolder& quarantine, const Keys& keys, int64_t version,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ManifestEntry> entries;
  for (const auto& [path, bytes] : files) {
    quarantine.WriteFile(path, bytes);
    entries.push_back(EntryFor(path, bytes));
  }
  quarantine.WriteFile(kUpdateManifestPath, SignedManifestText(ManifestBody(version, entries), keys.secret));
}

// With one file it could not replace (immutable), the update installed the files before it and
// left the rest old, the program of two versions, and recorded nothing. Now a target that cannot be
// replaced puts back every one already replaced, removes the file added, names the file and the
// reason, and a later run installs the update once it can.
TEST(UpdateInstaller, ATargetThatCannotBeReplacedLeavesEveryTargetAsItWasUntilALaterRun) {
  const Keys keys;
  const std::vector<std::pair<std::string, std::string>> update = {
      {"Download/a.dat", "a v2"}, {"Download/new.dat", "new v2"}, {"Modules/b.bin", "b v2"}, {"Download/d.dat", "d v2"}};
  const auto fail_at = [](const std::string& name) {
    return [name](const std::string& staged, const std::string& target) {
      return target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0
                 ? std::string("input/output error")
                 : MoveReplacementIntoPlace(staged, target);
    };
  };
  // what stands in the way -> the file and reason named
  const struct {
    const char* label;
    StagedFileMove move;       // empty: the real rename
    const char* immutable;     // a target made immutable
    const char* folder;        // a target with a folder in its place
    const char* named;
  } cases[] = {
      {"the last rename fails", fail_at("d.dat"), nullptr, nullptr, "Viewer/d.dat: input/output error"},
      {"the rename of the added file fails", fail_at("new.dat"), nullptr, nullptr, "Viewer/new.dat: input/output error"},
      {"an immutable file", nullptr, "Modules/b.bin", nullptr, "Modules/b.bin: operation not permitted"},
      {"a folder in a file's place", nullptr, nullptr, "Viewer/d.dat", "Viewer/d.dat: a folder has its name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder quarantine, base;
    base.WriteFile("Viewer/a.dat", "a v1");
    base.WriteFile("Modules/b.bin", "b v1");
    if (c.folder != nullptr) base.WriteFile(std::string(c.folder) + "/inner", "kept");
    else base.WriteFile("Viewer/d.dat", "d v1");
    base.WriteFile(kInstalledVersionPath, "1\n");
    const std::map<std::string, std::string> before = FilesUnder(base.Path());
    FillQuarantine(quarantine, keys, 2, update);
    std::unique_ptr<ImmutableFile> immutable;
    if (c.immutable != nullptr) {
      immutable = std::make_unique<ImmutableFile>(base / c.immutable);
      if (!immutable->Set()) {
        std::printf("[ SKIPPED  ] %s: this file system keeps no immutable flag\n", c.label);
        continue;
      }
    }
    SetStagedFileMove(c.move);
    const LoggedLines log;
    InstallResult result = InstallUpdate(quarantine.Path(), base.Path(), keys.open);
    SetStagedFileMove(nullptr);
    immutable.reset();

    EXPECT_FALSE(result.installed);
    EXPECT_NE(result.refusal.find(c.named), std::string::npos) << result.refusal;
    EXPECT_EQ(FilesUnder(base.Path()), before) << "every target as it was, the added file gone, nothing left beside";
    EXPECT_TRUE(log.Has("Update failed: could not install version 2: " + std::string(c.named))) << log.Text();
    EXPECT_FALSE(log.Has("Update: installed")) << log.Text();

    // Once the file can be replaced, the next run installs the update whole.
    if (c.folder != nullptr) std::filesystem::remove_all(base / c.folder);
    FillQuarantine(quarantine, keys, 2, update);
    result = InstallUpdate(quarantine.Path(), base.Path(), keys.open);
    EXPECT_TRUE(result.installed) << result.refusal;
    EXPECT_EQ(FilesUnder(base.Path()),
              (std::map<std::string, std::string>{{"Viewer/a.dat", "a v2"}, {"Viewer/new.dat", "new v2"},
                                                  {"Modules/b.bin", "b v2"}, {"Viewer/d.dat", "d v2"},
                                                  {kInstalledVersionPath, "2\n"}}));
  }
}

// A stopped install whose next rename fails: the files put in place before the stop go back too.
TEST(UpdateInstaller, AStoppedInstallThatCannotBeFinishedIsUndoneWhole) {
  const Keys keys;
  TempFolder base;
  base.WriteFile(kInstalledVersionPath, "1\n");
  base.WriteFile("Viewer/a.dat", "a v2");  // renamed before the stop
  base.WriteFile(std::string("Viewer/a.dat") + kKeptSuffix, "a v1");
  base.WriteFile("Modules/b.bin", "b v1");
  base.WriteFile(std::string("Modules/b.bin") + kStagedSuffix, "b v2");
  base.WriteFile(kUpdateJournalPath, "installing 2\nViewer/a.dat.update-staged\nModules/b.bin.update-staged\n");
  base.WriteFile(kKeptManifestPath, ManifestOfVersionTwo(keys));
  SetStagedFileMove([](const std::string&, const std::string&) { return std::string("input/output error"); });
  const LoggedLines log;
  RunWithoutHosts(base, keys.open);
  SetStagedFileMove(nullptr);
  EXPECT_EQ(FilesUnder(base.Path()), (std::map<std::string, std::string>{
                                         {"Viewer/a.dat", "a v1"}, {"Modules/b.bin", "b v1"}, {kInstalledVersionPath, "1\n"}}));
  EXPECT_TRUE(log.Has("Modules/b.bin: input/output error; every file is as it was")) << log.Text();
}

// Of 30 kills during installs none left a mixed program: the next run finished or undid each. Now
// the install also keeps what it replaces, so that a next run which cannot finish puts it all back.
// A kill just before or just after each rename, then a next run that finishes the install or whose
// renames fail: every target of one version, never of two, and nothing of the install left.
TEST(UpdateInstaller, AKillAtAnyRenameLeavesOneVersionAfterTheNextRun) {
  const Keys keys;
  const std::vector<std::pair<std::string, std::string>> update = {
      {"Download/a.dat", "a v2"}, {"Download/new.dat", "new v2"}, {"Modules/b.bin", "b v2"}, {"Download/d.dat", "d v2"}};
  const std::map<std::string, std::string> installed = {{"Viewer/a.dat", "a v2"}, {"Viewer/new.dat", "new v2"},
                                                        {"Modules/b.bin", "b v2"}, {"Viewer/d.dat", "d v2"},
                                                        {kInstalledVersionPath, "2\n"}};
  for (const bool next_run_can_rename : {true, false}) {
    for (int stop = 0; stop < 2 * static_cast<int>(update.size()); ++stop) {
      const int rename = stop / 2;
      const bool after = stop % 2 == 1;
      SCOPED_TRACE(std::string(after ? "after" : "before") + " rename " + std::to_string(rename) +
                   (next_run_can_rename ? "" : ", the next run's renames fail"));
      TempFolder quarantine, base;
      base.WriteFile("Viewer/a.dat", "a v1");
      base.WriteFile("Modules/b.bin", "b v1");
      base.WriteFile("Viewer/d.dat", "d v1");
      base.WriteFile(kInstalledVersionPath, "1\n");
      const std::map<std::string, std::string> before = FilesUnder(base.Path());
      FillQuarantine(quarantine, keys, 2, update);

      const pid_t killed = ::fork();
      ASSERT_GE(killed, 0);
      if (killed == 0) {
        int moves = 0;
        SetStagedFileMove([&](const std::string& staged, const std::string& target) {
          if (moves == rename && !after) ::_exit(0);
          const std::string problem = MoveReplacementIntoPlace(staged, target);
          if (moves++ == rename) ::_exit(0);
          return problem;
        });
        InstallUpdate(quarantine.Path(), base.Path(), keys.open);
        ::_exit(1);
      }
      int status = 0;
      ::waitpid(killed, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped at the rename";

      if (!next_run_can_rename)
        SetStagedFileMove([](const std::string&, const std::string&) { return std::string("input/output error"); });
      RunWithoutHosts(base, keys.open);
      SetStagedFileMove(nullptr);
      // A stop after the last rename leaves nothing to rename: the next run only records the version.
      const bool whole = next_run_can_rename || (after && rename == static_cast<int>(update.size()) - 1);
      EXPECT_EQ(FilesUnder(base.Path()), whole ? installed : before);
    }
  }
}

// Whatever is found beside the targets where the install writes: under the base folder and in a
// folder outside it that links inside lead to.
struct Planted {
  const TempFolder& base;
  const std::string& outside;
  const Keys& keys;
};

// The journal was trusted as text: an entry through a link to a folder outside replaced or deleted
// a file there, a bare "installing" line raised the installed version for good, and a link at a
// name the install writes made it write into the file it named. Now the journal's names are placed
// as a manifest's are, the version comes only from a verified manifest kept with the staged files,
// and the install writes through no link it finds.
TEST(UpdateInstaller, AJournalIsTrustedNoFurtherThanAManifest) {
  const Keys keys, theirs;
  const auto link_out = [](const Planted& p) { std::filesystem::create_directory_symlink(p.outside, p.base / "link"); };
  // what is planted, whether an update of version 2 is installed after it -> the version afterwards
  const struct {
    const char* label;
    std::function<void(const Planted&)> plant;
    bool update;
    int64_t version;
  } cases[] = {
      {"an installing entry through a linked folder",
       [&](const Planted& p) {
         link_out(p);
         p.base.WriteFile(kUpdateJournalPath, "installing 2\nlink/victim.update-staged\n");
       },
       false, 1},
      {"a staging entry through a linked folder",
       [&](const Planted& p) {
         link_out(p);
         p.base.WriteFile(kUpdateJournalPath, "staging 2\nlink/victim.update-staged\n");
       },
       false, 1},
      {"a version with no manifest, then an update",
       [](const Planted& p) { p.base.WriteFile(kUpdateJournalPath, "installing 9223372036854775807\n"); }, true, 2},
      {"a version from a manifest signed with another key",
       [&theirs](const Planted& p) {
         p.base.WriteFile(kUpdateJournalPath, "installing 2\nViewer/a.dat.update-staged\nModules/b.bin.update-staged\n");
         p.base.WriteFile(std::string("Viewer/a.dat") + kStagedSuffix, "a v2");
         p.base.WriteFile(std::string("Modules/b.bin") + kStagedSuffix, "b v2");
         p.base.WriteFile(kKeptManifestPath, ManifestOfVersionTwo(theirs));
       },
       false, 1},
      {"a link at a staged name of a stopped install",
       [](const Planted& p) {
         p.base.WriteFile(kUpdateJournalPath, "installing 2\nViewer/a.dat.update-staged\nModules/b.bin.update-staged\n");
         std::filesystem::create_symlink(p.outside + "/same", p.base / (std::string("Viewer/a.dat") + kStagedSuffix));
         p.base.WriteFile(std::string("Modules/b.bin") + kStagedSuffix, "b v2");
         p.base.WriteFile(kKeptManifestPath, ManifestOfVersionTwo(p.keys));
       },
       false, 1},
      {"a link at a staged name, then an update",
       [](const Planted& p) {
         std::filesystem::create_symlink(p.outside + "/victim", p.base / (std::string("Viewer/a.dat") + kStagedSuffix));
       },
       true, 2},
      {"a link at the journal's temporary, then an update",
       [](const Planted& p) {
         std::filesystem::create_symlink(p.outside + "/victim", p.base / (std::string(kUpdateJournalPath) + ".tmp"));
       },
       true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base, outside, quarantine;
    outside.WriteFile("victim", "precious");
    outside.WriteFile("victim.update-staged", "planted");
    outside.WriteFile("same", "a v2");  // what the update lists, outside
    base.WriteFile("Viewer/a.dat", "a v1");
    base.WriteFile("Modules/b.bin", "b v1");
    base.WriteFile(kInstalledVersionPath, "1\n");
    c.plant({base, outside.Path(), keys});
    const std::map<std::string, std::string> outside_before = FilesUnder(outside.Path());

    RunWithoutHosts(base, keys.open);
    if (c.update) {
      FillQuarantine(quarantine, keys, 2, {{"Download/a.dat", "a v2"}, {"Modules/b.bin", "b v2"}});
      const InstallResult result = InstallUpdate(quarantine.Path(), base.Path(), keys.open);
      EXPECT_TRUE(result.installed) << result.refusal;
    }

    EXPECT_EQ(FilesUnder(outside.Path()), outside_before) << "nothing outside the base folder touched";
    EXPECT_EQ(InstalledUpdateVersion(base.Path()), c.version);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(base / "Viewer/a.dat")));
    EXPECT_EQ(ReadWholeFile(base / "Viewer/a.dat"), c.update ? "a v2" : "a v1");
    EXPECT_EQ(ReadWholeFile(base / "Modules/b.bin"), c.update ? "b v2" : "b v1");
    for (const std::string& path : RelativePathsUnder(base.Path()))
      EXPECT_TRUE(path.find(".update-") == std::string::npos && path.find("update.journal") == std::string::npos)
          << path << " left behind";
  }
}

// A kill during the install left Viewer/update.journal.tmp, and a run that could not reach the
// update server an empty Download.quarantine/, both for good. Now the next run clears them,
// whether or not a host answers.
TEST(UpdateInstaller, TheNextRunClearsTheJournalAndQuarantineAStoppedRunLeft) {
  TempFolder base;
  base.WriteFile(std::string(kUpdateJournalPath) + ".tmp", "installing 2\n");
  base.WriteFile("Download.quarantine/Download/a.dat", "a v2");
  base.WriteFile("Viewer/a.dat", "a v1");
  RunWithoutHosts(base, Keys().open);
  EXPECT_EQ(RelativePathsUnder(base.Path()), (std::set<std::string>{"Viewer", "Viewer/a.dat"}));
}

// A staged file is its target's name with ".update-staged" added: a target named with 242 to 254
// bytes could never be installed ("file name too long"). Now such a name is cut and marked as the
// writer's temporaries are, in an install and in one a stopped run left.
TEST(UpdateInstaller, ATargetWithTheLongestNamesInstallsAndIsFinishedAfterAStop) {
  const Keys keys;
  // name length, installed whole or finished after a stop
  const struct {
    std::size_t length;
    bool stopped;
  } cases[] = {{242, false}, {254, false}, {254, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.stopped ? ", stopped" : ""));
    TempFolder quarantine, base;
    const std::string name(c.length, 'n');
    base.WriteFile(kInstalledVersionPath, "1\n");
    base.WriteFile("Viewer/" + name, "v1");
    if (c.stopped) {
      base.WriteFile(kUpdateJournalPath, "installing 2\nViewer/" + name + kStagedSuffix + "\n");
      const std::string staged = StagedPathOf(base / ("Viewer/" + name));
      std::ofstream(staged, std::ios::binary) << "v2";
      base.WriteFile(kKeptManifestPath,
                     SignedManifestText(ManifestBody(2, {EntryFor("Download/" + name, "v2")}), keys.secret));
      RunWithoutHosts(base, keys.open);
    } else {
      FillQuarantine(quarantine, keys, 2, {{"Download/" + name, "v2"}});
      const InstallResult result = InstallUpdate(quarantine.Path(), base.Path(), keys.open);
      EXPECT_TRUE(result.installed) << result.refusal;
    }
    EXPECT_EQ(FilesUnder(base.Path()),
              (std::map<std::string, std::string>{{"Viewer/" + name, "v2"}, {kInstalledVersionPath, "2\n"}}));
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
