#include "core/TextToSpeech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/ShellOpenLink.h"
#include "gui/log_tail.h"
#include "support/TempFolder.h"

namespace {

// Records what the voice is told.
class FakeVoice : public platform::SpeechVoice {
 public:
  explicit FakeVoice(std::vector<std::string>* calls) : calls_(calls) {}
  void Speak(const std::string& utf8) override { calls_->push_back("speak " + utf8); }
  void Stop() override { calls_->push_back("stop"); }

 private:
  std::vector<std::string>* calls_;
};

TEST(TextToSpeech, SpeaksTheTextAsWrittenInUtf8) {
  std::vector<std::string> calls;
  TextToSpeech speech(std::make_unique<FakeVoice>(&calls));
  ASSERT_TRUE(speech.IsReady());
  speech.Speak("Gr\xFC\xDF" "e");
  speech.Speak("<b>bold</b> & more");
  speech.Speak("");
  speech.Stop();
  EXPECT_EQ(calls, (std::vector<std::string>{"speak Gr\xC3\xBC\xC3\x9F" "e", "speak <b>bold</b> & more", "speak ",
                                             "stop"}));
}

TEST(TextToSpeech, WithoutAVoiceNothingHappens) {
  TextToSpeech speech(nullptr);
  EXPECT_FALSE(speech.IsReady());
  speech.Speak("nothing");
  speech.Stop();
}

// The speech library ended the program when it could not start its thread or load its data. The
// program's voice starts at the first text; when it cannot, speech turns off, said once in the log.
TEST(TextToSpeech, AVoiceThatCannotStartTurnsSpeechOffSaidOnceInTheLog) {
  LogTail log;
  TempFolder nothing;  // a PATH on which no speech program is found
  const std::string path = std::getenv("PATH");
  setenv("PATH", nothing.Path().c_str(), 1);
  {
    TextToSpeech speech;
    EXPECT_TRUE(speech.IsReady());
    speech.Speak("Left lung");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!log.Contains("Speech is off: ") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    speech.Speak("Right lung");
    speech.Stop();
  }
  setenv("PATH", path.c_str(), 1);
  const std::string line = "Speech is off: the speech program espeak-ng could not be started (No such file or directory)";
  const std::string text = log.Text();
  ASSERT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find("Speech is off: ", text.find(line) + 1), std::string::npos) << text;
}

TEST(ShellOpenLink, ARefusedLinkIsLoggedAndNothingStarts) {
  LogTail log;
  EXPECT_FALSE(ShellOpenLink("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains("Refused to open a link that is not a web link: file:///etc/passwd")) << log.Text();
}

}  // namespace
