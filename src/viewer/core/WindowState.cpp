/*
 * Holds the one window state, made on the first call.
 */
#include "viewer/core/WindowState.h"

WindowState& TheWindowState() {
  static WindowState state;
  return state;
}
