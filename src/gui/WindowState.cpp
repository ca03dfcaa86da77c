/*
 * Holds the single WindowState, made on the first call and shared by reference.
 */
#include "gui/WindowState.h"

WindowState& TheWindowState() {
  static WindowState state;
  return state;
}
