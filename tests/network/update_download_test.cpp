// What an update conversation takes, offer by offer: the manifest first, then what it lists.
#include "network/UpdateDownload.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SHA2.h"
#include "network/UpdateManifest.h"
#include "support/TempFolder.h"

namespace update_download_test {

namespace {

using A = FileOfferAnswer;

// One file as the server announces it, by path and size, with the answer it should get; no content
// is involved at this point.
struct Offer {
  const char* path;
  int64_t size;
  A expected;
};

TEST(UpdateDownload, TakesTheManifestFirstThenOnlyWhatItListsAtItsSize) {
  std::string secret, key;
  ASSERT_TRUE(GenerateUpdateKeyPair(secret, key));
  // Version 2 lists a 7-byte and a 1-byte file, the sizes that the offers below match or miss.
  const std::string manifest =
      SignedManifestText(ManifestBody(2, {{Sha256Hex("tool v2"), 7, "Download/tool.dat"},
                                          {Sha256Hex("m"), 1, "Modules/m.bin"}}),
                         secret);
  const int64_t m = static_cast<int64_t>(manifest.size());
  // manifest kept as the text, installed version, offers -> answers
  const struct {
    const char* label;
    std::string kept;
    const char* installed;  // nullptr: none
    // Judged in order by one UpdateDownload, so an answer can depend on the offers before it. A
    // declined file is passed over and later ones can still be taken, whereas after a refusal the
    // following offers are refused too, even a listed file at its right size.
    std::vector<Offer> offers;
  } cases[] = {
      {"listed files at their sizes, each once; the rest declined", manifest, nullptr,
       {{"Download/update.manifest", m, A::kTake}, {"Download/tool.dat", 7, A::kTake},
        {"Download/extra.exe", 7, A::kDecline}, {"Download/tool.dat", 7, A::kDecline},
        {"Modules/m.bin", 1, A::kTake}}},
      {"a file before the manifest", manifest, nullptr,
       {{"Download/tool.dat", 7, A::kRefuse}, {"Download/update.manifest", m, A::kRefuse}}},
      {"a manifest above the bound", manifest, nullptr,
       {{"Download/update.manifest", UpdateDownload::kMaxManifestBytes + 1, A::kRefuse}}},
      {"a listed file announced larger", manifest, nullptr,
       {{"Download/update.manifest", m, A::kTake}, {"Download/tool.dat", 8, A::kRefuse},
        {"Modules/m.bin", 1, A::kRefuse}}},
      {"an unsigned manifest", manifest.substr(manifest.find('\n') + 1), nullptr,
       {{"Download/update.manifest", m, A::kTake}, {"Download/tool.dat", 7, A::kRefuse}}},
      {"an update not newer than the installed one", manifest, "2",
       {{"Download/update.manifest", m, A::kTake}, {"Download/tool.dat", 7, A::kDecline},
        {"Modules/m.bin", 1, A::kDecline}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder quarantine, base;
    // The installed "2" equals the manifest's version, so its files are declined, not refused:
    // nothing is wrong with the update, it is just not newer.
    if (c.installed != nullptr) base.WriteFile("Viewer/update.version", c.installed);
    UpdateDownload download(quarantine.Path(), base.Path(), key);
    for (const Offer& offer : c.offers) {
      SCOPED_TRACE(offer.path);
      // Judge gets just a path and a size, so the manifest's text reaches it through the
      // quarantine folder and must be written there before the next offer. That is why the
      // unsigned manifest is itself taken and the refusal falls on the file after it.
      const FileOfferDecision decision = download.Judge(offer.path, offer.size);
      EXPECT_EQ(decision.answer, offer.expected) << decision.reason;
      // A reason comes with every decline or refusal, and never with a take.
      EXPECT_EQ(decision.reason.empty(), offer.expected == A::kTake);
      // What the exchange does with a manifest taken.
      if (decision.answer == A::kTake && std::string(offer.path) == kUpdateManifestPath)
        quarantine.WriteFile(kUpdateManifestPath, c.kept);
    }
  }
}

}  // namespace

}  // namespace update_download_test
