// core/TextToSpeech.h
// Reads a text aloud with the system voice (platform/SpeechVoice.h): asynchronously, each text
// cutting off the one being spoken, read as written (no markup). The voice starts at the first
// text; when it cannot, speech turns off, said once in the log, and the program goes on. Without
// a voice the object is not ready and every call does nothing. One program-wide instance, made by
// the first label and never deleted before the process ends. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/SpeechVoice.h"

class TextToSpeech {
 public:
  // The system voice; it starts nothing before the first Speak.
  TextToSpeech();
  // The given voice (tests pass a fake); nullptr makes an object that is not ready.
  explicit TextToSpeech(std::unique_ptr<platform::SpeechVoice> voice);
  virtual ~TextToSpeech();
  TextToSpeech(const TextToSpeech&) = delete;
  TextToSpeech& operator=(const TextToSpeech&) = delete;

  // Stops what is being spoken and speaks the text (Windows-1252); an empty text only stops.
  virtual void Speak(const std::string& text);
  // Stops and discards what is being spoken.
  virtual void Stop();

  bool IsReady() const { return ready_; }

 private:
  bool ready_;
  std::unique_ptr<platform::SpeechVoice> voice_;
};

// The program-wide instance; empty until the first label makes it.
TextToSpeech*& TheTextToSpeech();
