// platform/SpeechVoice.h
// Text-to-speech through espeak-ng's library. A voice speaks asynchronously on the engine's own
// thread; each Speak cuts off what is being spoken; texts are read as written (no markup).
// espeak-ng is one engine per process whose output mode is fixed at its first start: either
// played to the sound device (CreateSystemVoice) or handed back as samples (SynthesizeSpeechSamples).
// Main thread only (the engine's calls are not thread-safe).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  virtual void Speak(const std::string& utf8) = 0;  // replaces the current utterance
  virtual void Stop() = 0;                          // stops and discards what is being spoken
};

// The playing voice; nullptr when the engine or the sound output cannot start.
std::unique_ptr<SpeechVoice> CreateSystemVoice();

// The engine's samples (mono, 16-bit) for a text, produced in its retrieval mode without playing
// them; empty when the engine cannot start in that mode. sample_rate may be nullptr.
std::vector<int16_t> SynthesizeSpeechSamples(const std::string& utf8, int* sample_rate);

}  // namespace platform
