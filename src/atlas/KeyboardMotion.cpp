#include "atlas/KeyboardMotion.h"

namespace {

struct KeyRule {
  uint8_t key;
  int axis;
  int value;      // the request on its axis: -1 or 1
  bool replaces;  // sets the axis (W, D, E); otherwise adds to it (S, A, Q)
};

constexpr KeyRule kRules[6] = {
    {'W', 2, -1, true},  {'S', 2, 1, false}, {'D', 0, 1, true},
    {'A', 0, -1, false}, {'E', 1, 1, true},  {'Q', 1, -1, false},
};

}  // namespace

glm::dvec3 KeyboardMotion::Read(const uint8_t* key_table, glm::dvec3& velocity) {
  const glm::dvec3 before = velocity;
  glm::dvec3 request(0, 0, 0);
  for (size_t i = 0; i < 6; ++i) {
    const KeyRule& rule = kRules[i];
    const bool held = (key_table[rule.key] & 0x80) != 0;
    if (held) {
      request[rule.axis] = rule.replaces ? rule.value : request[rule.axis] + rule.value;
      if (!held_[i]) {
        velocity = before;
        velocity[rule.axis] = 0;
      }
    }
    held_[i] = held;
  }
  return request;
}
