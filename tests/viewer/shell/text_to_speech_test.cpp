#include "core/TextToSpeech.h"

#include <gtest/gtest.h>

#include "core/ShellOpenLink.h"
#include "gui/log_tail.h"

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

TEST(ShellOpenLink, ARefusedLinkIsLoggedAndNothingStarts) {
  LogTail log;
  EXPECT_FALSE(ShellOpenLink("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains("Refused to open a link that is not a web link: file:///etc/passwd")) << log.Text();
}

}  // namespace
