#include "platform/SpeechVoice.h"

#include <gtest/gtest.h>

namespace {

// The engine runs in its retrieval mode here; the program's voice plays to the sound device.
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

}  // namespace
