// The real program on the demo patient at 1280 x 800 with a link server of the tests: a structure's
// page far longer than the text viewer shows, or one of nothing but markup, and a search of a
// hundred thousand characters leave the slice steps as quick as a short page and a short search do.
// Keeps its screenshots beside its output as "Program.LongPage.<what>.png" and
// "Program.LongText.<what>.png".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramSettings.h"
#include "linkserver/LinkServer.h"
#include "platform/ChildProcess.h"
#include "demo_case.h"
#include "running_program.h"
#include "support/TempFolder.h"
#include "window_pixels.h"

namespace long_page_program_test {
namespace {

// Where the saved scene and the text viewer stand at this size: the right lung on the slice, the
// viewer's Refresh button and its page, a place with nothing under it.
constexpr int kRightLungX = 290, kRightLungY = 455;
constexpr int kRefreshX = 302, kRefreshY = 195;
constexpr int kPageLeft = 183, kPageTop = 225, kPageRight = 505, kPageBottom = 790;
constexpr int kRestX = 700, kRestY = 250;
constexpr int kSearchBoxX = 200, kSearchBoxY = 15;
// The first line of a results page, a text that takes no action when clicked.
constexpr int kPageHeaderX = 230, kPageHeaderY = 235;
constexpr int kRightLung = 5000001;
// Slice steps timed with each page; up and down in turn, so the slice stays near the nodule.
constexpr int kSteps = 6;

// The demo's own page of the right lung, then ordinary lines up to `bytes` bytes.
std::string LongPage(std::size_t bytes) {
  std::string page = "Right lung\n<HR>\nThe right lung of the demo patient.\n";
  for (int line = 0; page.size() < bytes; ++line) page += "An ordinary line of a long page, number " + std::to_string(line) + ".\n";
  page.resize(bytes);
  return page;
}

// The short page: a link to the nodule, drawn in the nodule's yellow, tells it from the waiting page.
const char* const kShortPage = "Right lung\n<HR>\nA short page.\n<{5000003, the pulmonary nodule}>\n";

// Pixels of the viewer's page for which `counted` holds of (red, green, blue).
template <typename Counted>
int PagePixels(const WindowPixels& p, Counted counted) {
  int count = 0;
  for (int y = kPageTop; y < kPageBottom && y < p.height; ++y)
    for (int x = kPageLeft; x < kPageRight && x < p.width; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      count += counted(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255));
    }
  return count;
}
int PageTextPixels(const WindowPixels& p) {
  return PagePixels(p, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
}
int NoduleLinkPixels(const WindowPixels& p) {
  return PagePixels(p, [](int r, int g, int b) { return r > 180 && g > 180 && b < 100; });
}

// The program on the demo patient at 1280 x 800, its agreement accepted, pointed at a link server
// of the test's own that serves the right lung's page from a folder the test writes.
class DemoWithLinkServer {
 public:
  // The server first, then the program; a failure fails the test.
  void Start(const std::string& first_page) {
    ServePage(first_page);
    linkserver::LinkServerOptions options;
    options.folder = served_.Path();
    server_ = std::make_unique<linkserver::LinkServer>(options);
    ASSERT_TRUE(server_->Start());
    const uint16_t port = server_->Port();
    program_ = std::make_unique<RunningProgram>(
        "1280\n800\n",
        [port](const TempFolder& base) {
          MakeChestDemoData(base);
          PointAtLinkServer(base, port);
        },
        std::vector<std::string>{"--dicom-port", "0"});
    ASSERT_NO_FATAL_FAILURE(AcceptAgreement(*program_, window_, 1280, 800));
  }
  void ServePage(const std::string& text) const { served_.WriteFile("Texts/" + std::to_string(kRightLung) + ".txt", text); }
  // Ctrl+click on the right lung asks for its page; returns once the program has asked.
  void OpenRightLungPage() const {
    const std::string id = std::to_string(window_);
    platform::RunChild({"xdotool", "windowfocus", "--sync", id});
    platform::RunChild({"xdotool", "mousemove", "--window", id, std::to_string(kRightLungX),
                        std::to_string(kRightLungY), "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    ASSERT_TRUE(program_->WaitForLog("Navigate To URL (UID=" + std::to_string(kRightLung) + ")")) << program_->Log();
  }
  // Opens the right lung's page, served short, and waits until its link to the nodule shows.
  void ShowTheShortPage(WindowPixels& shown) const {
    ASSERT_NO_FATAL_FAILURE(OpenRightLungPage());
    MoveTo(window_, kRestX, kRestY);
    shown = WaitForPixels(window_, [](const WindowPixels& p) { return NoduleLinkPixels(p) > 50; });
    ASSERT_GT(NoduleLinkPixels(shown), 50) << "the short page's link";
  }
  RunningProgram& Program() { return *program_; }
  unsigned long Window() const { return window_; }
  const TempFolder& Folder() const { return served_; }

 private:
  TempFolder served_;
  std::unique_ptr<linkserver::LinkServer> server_;
  std::unique_ptr<RunningProgram> program_;  // ends before the server
  unsigned long window_ = 0;
};

// How long `kSteps` slice steps take, each from its key to its log line, with `before_each` done
// before each key; stops waiting once `bound` has passed (the time taken so far is then above it).
std::chrono::milliseconds TimeSliceSteps(const RunningProgram& program, unsigned long window,
                                         std::chrono::milliseconds bound,
                                         const std::function<void()>& before_each = nullptr) {
  const auto start = Clock::now();
  for (int step = 0; step < kSteps; ++step) {
    if (before_each) before_each();
    const bool up = step % 2 == 0;
    const std::string logged = up ? "Slice Up (" : "Slice Down (";
    const size_t seen = program.CountInLog(logged);
    platform::RunChild({"xdotool", "key", "--window", std::to_string(window), up ? "Up" : "Down"});
    while (program.CountInLog(logged) <= seen && Clock::now() - start <= bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Clock::now() - start > bound) break;
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// A page of 1 MB (21,000 lines) opened from the link made every frame measure every line for
// every line: each slice step then took 20 to 50 seconds instead of a tenth of one, and a page of
// the longest the link took froze the program for minutes. Now the page shows its first lines,
// says it was cut, and the slice steps with it, and with the longest page the link accepts, stay
// within a small bound of those with a short page.
TEST(Program, ALongPageLeavesTheSliceStepsAsQuickAsAShortOne) {
  DemoWithLinkServer demo;
  ASSERT_NO_FATAL_FAILURE(demo.Start(kShortPage));
  RunningProgram& program = demo.Program();
  const unsigned long window = demo.Window();
  const std::string id = std::to_string(window);

  // Ctrl+click on the right lung opens its short page.
  WindowPixels short_page;
  ASSERT_NO_FATAL_FAILURE(demo.ShowTheShortPage(short_page));
  SaveWindowPixels(short_page, "Program.LongPage.0.ShortPage.png");
  const auto short_steps = TimeSliceSteps(program, window, std::chrono::minutes(2));
  // Generous for a loaded two-processor machine; before, one step alone took tens of seconds.
  const auto bound = 3 * short_steps + std::chrono::seconds(2);

  const struct {
    const char* label;
    std::size_t bytes;
  } cases[] = {
      {"1 MB", 1000000},
      {"the longest the link accepts", static_cast<std::size_t>(settings::kMaxTextPacketBytes.defaultInteger)},
  };
  int shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    demo.ServePage(LongPage(c.bytes));
    const std::string cut = "Text Page Cut (UID=" + std::to_string(kRightLung) + ", Lines=";
    const size_t cuts = program.CountInLog(cut);
    Click(window, kRefreshX, kRefreshY);
    MoveTo(window, kRestX, kRestY);
    const WindowPixels long_page = WaitForPixels(window, [](const WindowPixels& p) {
      return NoduleLinkPixels(p) < 10 && PageTextPixels(p) > 6000;
    });
    SaveWindowPixels(long_page, "Program.LongPage." + std::to_string(++shown) + ".png");
    ASSERT_GT(PageTextPixels(long_page), 6000) << "the page's lines fill the viewer";
    const auto long_steps = TimeSliceSteps(program, window, bound);
    std::printf("%d slice steps: %lld ms with a short page, %lld ms with a page of %zu bytes\n", kSteps,
                static_cast<long long>(short_steps.count()), static_cast<long long>(long_steps.count()), c.bytes);
    EXPECT_LE(long_steps.count(), bound.count())
        << kSteps << " slice steps with the long page, against " << short_steps.count() << " ms with the short one";
    EXPECT_EQ(program.CountInLog(cut), cuts + 1) << program.Log();
  }
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Pixels of the viewer's page that differ between two pictures.
int PageChange(const WindowPixels& a, const WindowPixels& b) {
  if (a.width != b.width || a.height != b.height) return kPageRight * kPageBottom;
  int changed = 0;
  for (int y = kPageTop; y < kPageBottom && y < a.height; ++y)
    for (int x = kPageLeft; x < kPageRight && x < a.width; ++x)
      changed += a.rgb[static_cast<size_t>(y) * a.width + x] != b.rgb[static_cast<size_t>(y) * b.width + x];
  return changed;
}

// Owns the X clipboard with the text while it lives (xclip in the foreground, ended at the end).
class ClipboardOwner {
 public:
  ClipboardOwner(const TempFolder& folder, const std::string& text) {
    folder.WriteFile("clipboard.txt", text);
    const std::string file = folder / "clipboard.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {"xclip", "-selection", "clipboard", "-quiet", file};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ClipboardOwner() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Waits until the clipboard hands out the text's whole length.
  bool Holds(std::size_t bytes) const {
    const auto deadline = Clock::now() + kPatience;
    while (platform::RunChild({"xclip", "-selection", "clipboard", "-o"}).output.size() != bytes) {
      if (pid_ <= 0 || Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
};

// A page of 250,000 "<br>" (1 MB) froze the program for 2.6 to 13 seconds at every request, and one
// of 900 KB of "\t\t\t" for 16: each replacement of the page's markup ran over the whole page, moving
// the rest of it at every occurrence, before the page was cut. A search of 100,000 characters made
// every frame take 4.2 seconds: the results page's title was fitted to the viewer by cutting a
// character at a time and measuring again. Now slice steps with either page, asked for again before
// every step, stay within a small bound of those with a short page asked for as often, and with the
// long search within a small bound of those with a short one.
TEST(Program, PagesOfMarkupAndALongSearchLeaveTheSliceStepsAsQuickAsShortOnes) {
  DemoWithLinkServer demo;
  ASSERT_NO_FATAL_FAILURE(demo.Start(kShortPage));
  RunningProgram& program = demo.Program();
  const unsigned long window = demo.Window();
  const std::string id = std::to_string(window);

  WindowPixels short_page;
  ASSERT_NO_FATAL_FAILURE(demo.ShowTheShortPage(short_page));
  const auto ask_again = [&] {
    Click(window, kRefreshX, kRefreshY);
    MoveTo(window, kRestX, kRestY);
  };
  // The short page served and asked for again; it shows once every earlier request is answered
  // (they are answered in turn).
  const auto short_page_again = [&] {
    demo.ServePage(kShortPage);
    ask_again();
    return WaitForPixels(window, [](const WindowPixels& p) { return NoduleLinkPixels(p) > 50; });
  };
  const auto short_page_steps = TimeSliceSteps(program, window, std::chrono::minutes(2), ask_again);
  // Generous for a loaded two-processor machine; before, one request alone took seconds.
  const auto page_bound = 3 * short_page_steps + std::chrono::seconds(2);

  std::string breaks = "Right lung<br><HR><br>";
  for (int i = 0; i < 250000; ++i) breaks += "<br>";
  std::string tabs = "Right lung\n<HR>\n";
  while (tabs.size() < 900000) tabs += "\t\t\t";
  const struct {
    const char* label;
    const std::string& text;
  } pages[] = {{"250,000 breaks", breaks}, {"900 KB of tabs", tabs}};
  int shown = 0;
  for (const auto& c : pages) {
    SCOPED_TRACE(c.label);
    demo.ServePage(c.text);
    const std::string cut = "Text Page Cut (UID=" + std::to_string(kRightLung) + ", Lines=";
    const size_t cuts = program.CountInLog(cut);
    const auto steps = TimeSliceSteps(program, window, page_bound, ask_again);
    std::printf("%d slice steps, each after a request: %lld ms with a short page, %lld ms with %s\n", kSteps,
                static_cast<long long>(short_page_steps.count()), static_cast<long long>(steps.count()), c.label);
    EXPECT_LE(steps.count(), page_bound.count())
        << kSteps << " slice steps with the page, against " << short_page_steps.count() << " ms with the short one";
    const WindowPixels cut_page = WaitForPixels(window, [](const WindowPixels& p) { return NoduleLinkPixels(p) < 10; });
    SaveWindowPixels(cut_page, "Program.LongText." + std::to_string(++shown) + ".Page.png");
    EXPECT_LT(NoduleLinkPixels(cut_page), 10) << "the page replaced the short one";
    ASSERT_GT(NoduleLinkPixels(short_page_again()), 50) << "the short page after the long ones";
    EXPECT_GT(program.CountInLog(cut), cuts) << program.Log();
  }

  // A short search typed, its results page shown; a click on its first line takes the keyboard
  // from the search box, so that the arrow keys step the slices again.
  const auto search = [&](const std::function<void()>& enter_text, const WindowPixels& before, const char* shot) {
    Click(window, kSearchBoxX, kSearchBoxY);
    enter_text();
    platform::RunChild({"xdotool", "key", "--window", id, "Return"});
    MoveTo(window, kRestX, kRestY);
    const WindowPixels results = WaitForPixels(window, [&](const WindowPixels& p) { return PageChange(p, before) > 2000; });
    SaveWindowPixels(results, shot);
    EXPECT_GT(PageChange(results, before), 2000) << "the results page";
    Click(window, kPageHeaderX, kPageHeaderY);
    MoveTo(window, kRestX, kRestY);
    return results;
  };
  const WindowPixels short_results =
      search([&] { platform::RunChild({"xdotool", "type", "--window", id, "--delay", "80", "lung"}); },
             ReadWindowPixels(window), "Program.LongText.3.ShortSearch.png");
  const auto short_search_steps = TimeSliceSteps(program, window, std::chrono::minutes(2));
  const auto search_bound = 3 * short_search_steps + std::chrono::seconds(2);

  // 100,000 characters pasted after it: one word, so that the search itself stays quick.
  std::string pasted;
  while (pasted.size() < 100000) pasted += "lung";
  ClipboardOwner clipboard(demo.Folder(), pasted);
  ASSERT_TRUE(clipboard.Holds(pasted.size()));
  search([&] { platform::RunChild({"xdotool", "key", "--window", id, "ctrl+v"}); }, short_results,
         "Program.LongText.4.LongSearch.png");
  const auto long_search_steps = TimeSliceSteps(program, window, search_bound);
  std::printf("%d slice steps: %lld ms after a short search, %lld ms after a search of %zu characters\n", kSteps,
              static_cast<long long>(short_search_steps.count()), static_cast<long long>(long_search_steps.count()),
              pasted.size() + 4);
  EXPECT_LE(long_search_steps.count(), search_bound.count())
      << kSteps << " slice steps after the long search, against " << short_search_steps.count()
      << " ms after the short one";
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// A page one byte over the link's bound was refused, the rest of its bytes read as the next page
// ("READ ERROR length 1325738964"), and both pages ended ten seconds later as "The server did not
// answer within 10 seconds". Now the long page says at once that it is too long, with its size
// and the limit, and the short page asked for next is read and shown.
TEST(Program, APageOverTheLinksBoundIsSaidAtOnceAndTheNextPageIsShown) {
  const auto limit = static_cast<std::size_t>(settings::kMaxTextPacketBytes.defaultInteger);
  DemoWithLinkServer demo;
  ASSERT_NO_FATAL_FAILURE(demo.Start(LongPage(limit + 1)));
  RunningProgram& program = demo.Program();
  const unsigned long window = demo.Window();
  const std::string id = std::to_string(window);
  const std::string unanswered = "Text Request Unanswered (UID=";
  // What the page says of the long one, or that the server did not answer, whichever comes first.
  const auto said = [&](const std::string& expected) {
    const size_t silences = program.CountInLog(unanswered);
    const auto deadline = Clock::now() + kPatience;
    while (program.Log().find(expected) == std::string::npos && program.CountInLog(unanswered) == silences &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return program.Log().find(expected) != std::string::npos;
  };

  const auto asked = Clock::now();
  ASSERT_NO_FATAL_FAILURE(demo.OpenRightLungPage());
  const auto navigated = Clock::now();
  const std::string too_long = "Text Page Too Long (UID=" + std::to_string(kRightLung) +
                               ", Bytes=" + std::to_string(limit + 1) + ", Limit=" + std::to_string(limit) + ")";
  EXPECT_TRUE(said(too_long)) << program.Log();
  const auto said_at = Clock::now();
  MoveTo(window, kRestX, kRestY);
  const WindowPixels long_page = WaitForPixels(window, [](const WindowPixels& p) { return PageTextPixels(p) > 1000; });
  SaveWindowPixels(long_page, "Program.LongPage.TooLong.png");
  std::printf("the page one byte over the bound: asked %.2f s after the click, said %.2f s after it was asked\n",
              std::chrono::duration<double>(navigated - asked).count(),
              std::chrono::duration<double>(said_at - navigated).count());

  demo.ServePage(kShortPage);
  const size_t silences = program.CountInLog(unanswered);
  const auto refreshed = Clock::now();
  Click(window, kRefreshX, kRefreshY);
  MoveTo(window, kRestX, kRestY);
  const WindowPixels short_page = WaitForPixels(window, [&](const WindowPixels& p) {
    return NoduleLinkPixels(p) > 50 || program.CountInLog(unanswered) > silences;
  });
  std::printf("the short page asked for next: shown %.2f s after Refresh\n",
              std::chrono::duration<double>(Clock::now() - refreshed).count());
  SaveWindowPixels(short_page, "Program.LongPage.AfterTooLong.png");
  EXPECT_GT(NoduleLinkPixels(short_page), 50) << "the short page's link\n" << program.Log();
  EXPECT_EQ(program.CountInLog(unanswered), silences) << program.Log();
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

}  // namespace
}  // namespace long_page_program_test
