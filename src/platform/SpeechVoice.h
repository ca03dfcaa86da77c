// platform/SpeechVoice.h
// Text-to-speech through espeak-ng, run as its own program ("espeak-ng" on the PATH) for each
// utterance, never inside this process: the library's start-up ends its process when it cannot
// start its own thread (an assertion) and, unless told not to, when its data cannot be loaded, and
// neither may end the viewer. A voice speaks asynchronously; each Speak cuts off what is being
// spoken (its program is ended); texts are UTF-8, read as written (no markup). Nothing starts
// before the first Speak. The voice's own thread, started then, starts and waits for each
// utterance's program.
// Main thread only, apart from the failure callback, which runs on the voice's thread.
#pragma once

#include <cstdint>
#include <functional>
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

// Called once, with the reason, when speech turns off for good: the voice's thread or its program
// could not be started, or the program ended in failure. The voice is silent from then on.
using SpeechFailure = std::function<void(const std::string& reason)>;

// The playing voice. Never nullptr: failures are found, and reported, only when speech is needed.
std::unique_ptr<SpeechVoice> CreateSystemVoice(SpeechFailure failed);

// The engine's samples (mono, 16-bit) for a text, made by the same program without playing them;
// empty when it cannot run. sample_rate may be nullptr. Any thread.
std::vector<int16_t> SynthesizeSpeechSamples(const std::string& utf8, int* sample_rate);

}  // namespace platform
