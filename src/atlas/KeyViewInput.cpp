/*
 * Holds one program-wide handler set per orientation, indexed by enum value.
 */
#include "atlas/KeyViewInput.h"

KeyViewInput& KeyViewInputOf(KeyOrientation orientation) {
  static KeyViewInput inputs[3];
  return inputs[static_cast<int>(orientation)];
}
