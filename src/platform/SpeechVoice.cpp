#include "platform/SpeechVoice.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace platform {
namespace {
enum class EngineMode { kNone, kPlayback, kRetrieval, kFailed };
EngineMode g_mode = EngineMode::kNone;
int g_sample_rate = 0;

std::mutex g_samples_mutex;
std::vector<int16_t> g_samples;

int CollectSamples(short* samples, int count, espeak_EVENT*) {
  std::lock_guard<std::mutex> guard(g_samples_mutex);
  if (samples != nullptr && count > 0) g_samples.insert(g_samples.end(), samples, samples + count);
  return 0;
}

bool StartEngine(EngineMode wanted) {
  if (g_mode == EngineMode::kNone) {
    const espeak_AUDIO_OUTPUT output = wanted == EngineMode::kPlayback ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_RETRIEVAL;
    g_sample_rate = espeak_Initialize(output, 0, nullptr, 0);
    if (g_sample_rate <= 0 || espeak_SetVoiceByName("en") != EE_OK) {
      g_mode = EngineMode::kFailed;
      return false;
    }
    if (wanted == EngineMode::kRetrieval) espeak_SetSynthCallback(CollectSamples);
    g_mode = wanted;
  }
  return g_mode == wanted;
}

void Synthesize(const std::string& utf8) {
  espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
}

class EspeakVoice final : public SpeechVoice {
 public:
  void Speak(const std::string& utf8) override {
    espeak_Cancel();
    if (!utf8.empty()) Synthesize(utf8);
  }
  void Stop() override { espeak_Cancel(); }
};
}  // namespace

std::unique_ptr<SpeechVoice> CreateSystemVoice() {
  if (!StartEngine(EngineMode::kPlayback)) return nullptr;
  return std::make_unique<EspeakVoice>();
}

std::vector<int16_t> SynthesizeSpeechSamples(const std::string& utf8, int* sample_rate) {
  if (!StartEngine(EngineMode::kRetrieval)) return {};
  {
    std::lock_guard<std::mutex> guard(g_samples_mutex);
    g_samples.clear();
  }
  Synthesize(utf8);
  espeak_Synchronize();
  if (sample_rate != nullptr) *sample_rate = g_sample_rate;
  std::lock_guard<std::mutex> guard(g_samples_mutex);
  return g_samples;
}

}  // namespace platform
