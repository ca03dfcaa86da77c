#include "platform/SpeechVoice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/TempFolder.h"

namespace {

// The engine runs here writing its samples; the program's voice plays them.
TEST(SpeechVoice, TheEngineTurnsTextIntoSamples) {
  int rate = 0;
  const std::vector<int16_t> samples = platform::SynthesizeSpeechSamples("The hippocampus", &rate);
  ASSERT_GT(rate, 0);
  EXPECT_GT(samples.size(), static_cast<std::size_t>(rate / 4)) << "a short phrase lasts well over 0.25 s";
  bool sound = false;
  for (const int16_t sample : samples) sound = sound || sample > 1000 || sample < -1000;
  EXPECT_TRUE(sound);
  // A text that looks like markup is read as written: it is spoken, not swallowed as tags.
  EXPECT_GT(platform::SynthesizeSpeechSamples("<speak>tag</speak>", nullptr).size(),
            platform::SynthesizeSpeechSamples("tag", nullptr).size());
}

// While it lives, the engine's program is looked up first in a folder of the test's own, which holds
// the given script as "espeak-ng"; for an empty script, only in that folder, which then holds none.
class EngineOnPath {
 public:
  explicit EngineOnPath(const std::string& script) : saved_(std::getenv("PATH")) {
    if (!script.empty()) {
      folder_.WriteFile("espeak-ng", "#!/bin/sh\n" + script + "\n");
      chmod((folder_ / "espeak-ng").c_str(), 0755);
    }
    setenv("PATH", (script.empty() ? folder_.Path() : folder_.Path() + ":" + saved_).c_str(), 1);
  }
  ~EngineOnPath() { setenv("PATH", saved_.c_str(), 1); }
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string saved_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Reasons reported by the voice's thread, read by the test's.
struct Failures {
  std::mutex mutex;
  std::vector<std::string> reasons;
  platform::SpeechFailure Callback() {
    return [this](const std::string& reason) {
      std::lock_guard<std::mutex> hold(mutex);
      reasons.push_back(reason);
    };
  }
  std::vector<std::string> Taken() {
    std::lock_guard<std::mutex> hold(mutex);
    return reasons;
  }
};

// The library's start-up ended the program when its thread or its data could not be had. Its
// program's failures now turn speech off, said once, and later texts do nothing.
TEST(SpeechVoice, AnEngineThatCannotRunTurnsSpeechOffSaidOnce) {
  const struct {
    const char* script;
    const char* reason;
  } cases[] = {
      {"", "the speech program espeak-ng could not be started (No such file or directory)"},
      {"exit 1", "the speech program espeak-ng ended with status 1"},                 // no data
      {"kill -ABRT $$", "the speech program espeak-ng ended with status 134"},       // no thread
  };
  for (const auto& c : cases) {
    EngineOnPath engine(c.script);
    Failures failures;
    {
      std::unique_ptr<platform::SpeechVoice> voice = platform::CreateSystemVoice(failures.Callback());
      voice->Speak("Left lung");
      EXPECT_TRUE(WaitFor([&] { return !failures.Taken().empty(); })) << c.script;
      voice->Speak("Right lung");
      voice->Stop();
    }
    EXPECT_EQ(failures.Taken(), std::vector<std::string>{c.reason}) << c.script;
  }
}

// Nothing starts before the first text; each text reaches the engine whole, in UTF-8, and a new
// text cuts off the one being spoken (here the engine would go on for half a minute).
TEST(SpeechVoice, EachTextCutsOffTheOneBeingSpoken) {
  EngineOnPath engine("cat >> \"$(dirname \"$0\")/spoken\"; echo >> \"$(dirname \"$0\")/spoken\"; exec sleep 30");
  const std::string spoken = engine.Folder() / "spoken";
  Failures failures;
  {
    std::unique_ptr<platform::SpeechVoice> voice = platform::CreateSystemVoice(failures.Callback());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadFile(spoken), "") << "started before it was needed";
    voice->Speak("Gr\xC3\xBC\xC3\x9F" "e");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(spoken) == "Gr\xC3\xBC\xC3\x9F" "e\n"; })) << ReadFile(spoken);
    voice->Speak("-v de <b>second</b>");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(spoken) == "Gr\xC3\xBC\xC3\x9F" "e\n-v de <b>second</b>\n"; }))
        << ReadFile(spoken);
    voice->Stop();
  }
  EXPECT_TRUE(failures.Taken().empty()) << "a cut-off is no failure";
}

}  // namespace
