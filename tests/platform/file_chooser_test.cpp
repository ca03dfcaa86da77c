/*
 * Checks how a file request becomes a zenity command line and how zenity's output and exit status
 * become an answer. Most tests put a stub script named zenity on PATH, which records its arguments
 * and replies as told, so no window opens. The last test swaps in a function instead of a program.
 */
#include "platform/FileChooser.h"

#include <gtest/gtest.h>

#include "path_stub.h"

namespace {
using namespace platform;

// The stub writes one argument per line into args.txt, then answers like zenity.
std::string StubBody(const PathStubs& stubs, const std::string& answer, int exit_status) {
  // The quoted "$@" keeps an argument with spaces on one line and leaves out the program's name.
  // The answer stands in single quotes, so it may hold $ or ; but not a single quote.
  return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + stubs.Folder() / "args.txt" + "'\n" +
         "printf '%s\\n' '" + answer + "'\nexit " + std::to_string(exit_status) + "\n";
}

TEST(FileChooser, ZenityArgumentsFollowTheRequest) {
  struct Case {
    ChooserRequest request;
    std::vector<std::string> expected;
  };
  // Empty titles and paths add no argument, and a filter without patterns is dropped. "*.*"
  // becomes "*", since zenity's pattern would otherwise miss names without a dot, and semicolons
  // become spaces.
  const Case cases[] = {
      {{ChooserKind::kOpen, "", {}, ""}, {"zenity", "--file-selection"}},
      {{ChooserKind::kOpen, "Open Info Panel File...", {{"All Files (*.*)", "*.*"}}, "/home/u/"},
       {"zenity", "--file-selection", "--title=Open Info Panel File...", "--filename=/home/u/",
        "--file-filter=All Files (*.*) | *"}},
      {{ChooserKind::kSave, "Save", {{"Info Files", "*.info;*.xml"}, {"Nothing", ""}}, "/tmp/a b.info"},
       {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save", "--filename=/tmp/a b.info",
        "--file-filter=Info Files | *.info *.xml"}},
      {{ChooserKind::kFolder, "", {}, ""}, {"zenity", "--file-selection", "--directory"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ZenityArguments(c.request), c.expected);
}

TEST(FileChooser, RunsZenityWithAnArgumentVectorAndReadsThePath) {
  PathStubs stubs;
  stubs.AddScript("zenity", StubBody(stubs, "/chosen/a file; $(rm -rf x).png", 0));
  ChooserRequest request{ChooserKind::kSave, "Title with 'quotes' and $HOME", {}, "/start/"};
  const ChooserAnswer answer = RunFileChooser(request);
  EXPECT_EQ(answer.outcome, ChooserOutcome::kChosen);
  EXPECT_EQ(answer.path, "/chosen/a file; $(rm -rf x).png");
  // Each argument arrives whole and unexpanded: no shell stood in between.
  EXPECT_EQ(ReadWholeFile(stubs.Folder() / "args.txt"),
            "--file-selection\n--save\n--confirm-overwrite\n--title=Title with 'quotes' and $HOME\n--filename=/start/\n");
}

TEST(FileChooser, ExitStatusOneIsACancelAndAMissingZenityIsUnavailable) {
  {
    // The stub prints an empty line here, and status 1 decides the outcome.
    PathStubs stubs;
    stubs.AddScript("zenity", StubBody(stubs, "", 1));
    EXPECT_EQ(RunFileChooser({}).outcome, ChooserOutcome::kCancelled);
  }
  {
    PathStubs stubs(true);  // nothing but an empty folder on PATH
    EXPECT_EQ(RunFileChooser({}).outcome, ChooserOutcome::kUnavailable);
  }
}

// A chooser that could not start told the log alone, with the same words whatever the cause. Now
// the answer says why in the user's words, for the message box.
TEST(FileChooser, AnUnavailableChooserSaysWhy) {
  struct Case {
    const char* what;
    std::string script;  // "" for no zenity at all
    bool executable;
    std::string problem;
  };
  // Any of these would leave the user without a dialog, unlike a cancel. A script killed by signal
  // 9 is told as 128 + 9 = 137.
  const Case cases[] = {
      {"not installed", "", true, "zenity is not installed"},
      {"not executable", "exit 0\n", false, "zenity could not be started: permission denied"},
      {"failed", "exit 255\n", true, "zenity ended with status 255"},
      {"killed", "kill -9 $$\n", true, "zenity ended with status 137"},
  };
  for (const Case& c : cases) {
    PathStubs stubs(true);
    if (!c.script.empty()) stubs.AddScript("zenity", c.script);
    // Without the execute bit the file is found on PATH but cannot be started, which must read
    // differently from not installed.
    if (!c.executable) ::chmod((stubs.Folder() / "zenity").c_str(), 0644);
    const ChooserAnswer answer = RunFileChooser({});
    EXPECT_EQ(answer.outcome, ChooserOutcome::kUnavailable) << c.what;
    EXPECT_EQ(answer.problem, c.problem) << c.what;
  }
}

TEST(FileChooser, ABackendReplacesZenity) {
  ChooserRequest seen;
  SetFileChooserBackend([&](const ChooserRequest& request) {
    seen = request;
    return ChooserAnswer{ChooserOutcome::kChosen, "/fake"};
  });
  const ChooserAnswer answer = RunFileChooser({ChooserKind::kFolder, "Pick", {}, ""});
  // The backend holds a reference to the local request above, so it must be taken out before the
  // test ends; a later call would write to a variable that is gone.
  SetFileChooserBackend(nullptr);
  EXPECT_EQ(answer.path, "/fake");
  EXPECT_EQ(seen.title, "Pick");
  EXPECT_EQ(seen.kind, ChooserKind::kFolder);
}

}  // namespace
