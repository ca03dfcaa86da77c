// gui/SharedPicture.h
// The toolkit's widget pictures as program-wide textures: one GLTexture per RCDATA picture id,
// shared by every widget that shows it and kept for the rest of the run. A picture is loaded at
// the first request made while an OpenGL context is current (requests without a context, as in
// headless tests, leave it unloaded and are tried again later).
// GL thread only. The records live until the program ends.
#pragma once

#include "gui/GLTexture.h"

// Picture ids of the widget textures.
constexpr int kFormBodyPicture = 132;  // text, drop-down and list box background
constexpr int kArrowDownPicture = 125;

// The texture of that picture; Id() 0 while it could not be loaded.
const GLTexture& SharedPicture(int resource_id);
