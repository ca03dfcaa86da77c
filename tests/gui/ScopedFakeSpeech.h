// While it lives, the program's TextToSpeech speaks into a list instead of the sound device (so
// labels made meanwhile do not start the real voice); `ready` false gives a program without a
// voice. The previous instance comes back afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TextToSpeech.h"

class ScopedFakeSpeech {
 public:
  explicit ScopedFakeSpeech(bool ready = true) : saved_(TheTextToSpeech()) {
    std::unique_ptr<platform::SpeechVoice> voice;
    if (ready) voice = std::make_unique<Voice>(&spoken);
    own_ = std::make_unique<TextToSpeech>(std::move(voice));
    TheTextToSpeech() = own_.get();
  }
  ~ScopedFakeSpeech() { TheTextToSpeech() = saved_; }
  ScopedFakeSpeech(const ScopedFakeSpeech&) = delete;
  ScopedFakeSpeech& operator=(const ScopedFakeSpeech&) = delete;

  std::vector<std::string> spoken;  // UTF-8, in order

 private:
  class Voice : public platform::SpeechVoice {
   public:
    explicit Voice(std::vector<std::string>* spoken) : spoken_(spoken) {}
    void Speak(const std::string& utf8) override { spoken_->push_back(utf8); }
    void Stop() override {}

   private:
    std::vector<std::string>* spoken_;
  };

  TextToSpeech* saved_;
  std::unique_ptr<TextToSpeech> own_;
};
