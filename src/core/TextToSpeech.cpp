/*
 * Converts each Windows-1252 text to UTF-8 for the platform voice, and does nothing when there is
 * no voice.
 */
#include "core/TextToSpeech.h"

#include <utility>

#include "core/Log.h"
#include "platform/Windows1252.h"

TextToSpeech::TextToSpeech()
    : TextToSpeech(platform::CreateSystemVoice([](const std::string& reason) { Log("Speech is off: " + reason); })) {}

// ready_ is declared before voice_, so it tests the pointer before the move empties it.
TextToSpeech::TextToSpeech(std::unique_ptr<platform::SpeechVoice> voice)
    : ready_(voice != nullptr), voice_(std::move(voice)) {}

TextToSpeech::~TextToSpeech() = default;

void TextToSpeech::Speak(const std::string& text) {
  if (!ready_) return;
  voice_->Speak(platform::Windows1252ToUtf8(text));
}

void TextToSpeech::Stop() {
  if (ready_) voice_->Stop();
}

// Returns a reference so that the caller can set the pointer.
TextToSpeech*& TheTextToSpeech() {
  static TextToSpeech* instance = nullptr;
  return instance;
}
