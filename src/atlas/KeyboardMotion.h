// atlas/KeyboardMotion.h
// The free camera's motion request from the held keys, tested in this order:
//   W  z = -1        S  z += 1        (W and S together: z = 0)
//   D  x = 1         A  x -= 1        (D and A together: x = 0)
//   E  y = 1         Q  y -= 1        (E and Q together: y = 0)
// On the first frame a key is held, the camera's velocity on that key's axis becomes 0; each such
// write takes the other two axes from the velocity as it was before the keys were read, so of two
// axes first pressed in the same frame only the later key's axis ends at 0.
// GUI thread; the table is the window's current keyboard table (bit 7: held).
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

class KeyboardMotion {
 public:
  glm::dvec3 Read(const uint8_t* key_table, glm::dvec3& velocity);

 private:
  std::array<bool, 6> held_ = {};  // per key of the table above, whether it was held last frame
};
