#include "platform/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
// Advice must never touch a buffer's contents (a wrong flag, such as one that drops the pages,
// would read back zeros): every buffer, whole or offset by a float into its first page, holds what
// was written before the advice. Buffers too small to hold a whole page get no advice.
TEST(MemoryAdvice, KeepsContentsAndDeclinesBuffersWithoutAWholePage) {
  struct Case {
    std::size_t floats;
    std::size_t offset;  // floats skipped at the start, so that the range starts inside a page
    bool whole_page;     // the range holds at least one whole page
  };
  const Case cases[] = {{16, 0, false}, {1 << 20, 0, true}, {1 << 20, 1, true}, {3 << 20, 7, true}};
  for (const Case& c : cases) {
    std::vector<float> buffer(c.floats + c.offset);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<float>(i % 9973) + 0.5f;
    float* start = buffer.data() + c.offset;
    const std::size_t bytes = c.floats * sizeof(float);
    const bool prefaulted = platform::PrefaultPages(start, bytes);
    platform::AdviseHugePages(start, bytes);
    if (!c.whole_page) {
      EXPECT_FALSE(prefaulted) << c.floats;
    }
    std::size_t changed = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i)
      if (buffer[i] != static_cast<float>(i % 9973) + 0.5f) ++changed;
    EXPECT_EQ(changed, 0u) << c.floats << " floats from " << c.offset;
  }
}
}  // namespace
