// support/ScopedGuiState.h
// Gives a test a clean toolkit (ResetToolkitForTests: no hover, focus or capture control, a fresh
// input state, empty keyboard tables) with a window of the given size without stereo and `root` as
// the document root.
// Everything it changed is put back (the tables emptied again) when it ends, so tests do not
// leak state into each other.
#pragma once

#include "gui/WindowState.h"

class Control;

class ScopedGuiState {
 public:
  explicit ScopedGuiState(Control* root = nullptr, int width = 800, int height = 600);
  ~ScopedGuiState();
  ScopedGuiState(const ScopedGuiState&) = delete;
  ScopedGuiState& operator=(const ScopedGuiState&) = delete;

 private:
  WindowState saved_;
};
