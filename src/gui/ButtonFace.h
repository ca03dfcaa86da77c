// gui/ButtonFace.h
// The bevelled faces of push buttons and toggle buttons over (0, 0)-(width, height), y down,
// every colour with the GUI alpha, lines 1 pixel wide:
//   face     fill                              light lines (153, 153, 153)    dark lines (10, 10, 10)
//   raised   (51, 51, 51), disabled (24,24,24)  top and left                   bottom and right, twice
//   sunken   (86, 86, 86), disabled (24,24,24)  bottom and right               top and left, twice
// GUI (OpenGL) thread only.
#pragma once

#include <cstdint>

enum class ButtonFace { Raised, Sunken };

void DrawButtonFace(ButtonFace face, int32_t width, int32_t height, bool disabled);
