/*
 * Hands out one colour, created on first use, by reference, so an edit reaches every caller.
 */
#include "core/BackgroundColor.h"

BackgroundColor& TheBackgroundColor() {
  static BackgroundColor color;
  return color;
}
