/*
 * Holds one shared value, 0.5 until a caller writes through the reference.
 */
#include "atlas/Midline.h"

float& Midline() {
  static float midline = 0.5f;
  return midline;
}
