/*
 * Checks which links count as openable and how one is handed to xdg-open, with a stub script in
 * its place. The stub records its arguments in a file, which the test waits for and compares with
 * the link.
 */
#include "platform/WebLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "path_stub.h"

namespace {
using namespace platform;

TEST(WebLink, OnlyHttpAndHttpsLinksWithoutBlanksOrControlsAreOpenable) {
  const std::pair<const char*, bool> cases[] = {
      {"http://example.org/search?q=hippocampus", true},
      {"https://pubmed.example.gov/?term=a%20b", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"https://a\x7f", false},
      {"", false},
  };
  for (const auto& [link, openable] : cases) EXPECT_EQ(IsOpenableWebLink(link), openable) << link;
}

TEST(WebLink, StartsXdgOpenWithTheLinkAsItsOnlyArgumentAndRefusesOthers) {
  PathStubs stubs;
  const std::string done = stubs.Folder() / "args.txt";
  // The arguments are written to a ".part" file that is then renamed, so the file waited for
  // appears only when complete. Each argument gets its own line, so a link split in two would
  // show.
  stubs.AddScript("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + done + ".part'\nmv '" + done +
                                  ".part' '" + done + "'\n");
  EXPECT_EQ(OpenWebLink("file:///etc/passwd"), WebLinkResult::kRefused);
  // Full of characters a shell would act on; arriving unchanged shows that none interpreted the
  // link.
  const std::string link = "https://example.org/?q=$(touch${IFS}x);a&b=`id`|tee";
  ASSERT_EQ(OpenWebLink(link), WebLinkResult::kStarted);
  // The stub runs on its own; wait (with a generous limit) until it has written its arguments.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadWholeFile(done), link + "\n") << "one argument, passed on untouched";
}

TEST(WebLink, AMissingXdgOpenIsReported) {
  // PATH holds just the empty stub folder, so an installed xdg-open is not found either.
  PathStubs stubs(true);
  EXPECT_EQ(OpenWebLink("https://example.org"), WebLinkResult::kNotStarted);
}

}  // namespace
