// gui/ToolkitPictures.h
// The widgets' shared pictures: one GLTexture per program resource id (slider caps, tracks and
// handle, check box faces, ...), made by the first widget that asks for it and kept for the whole
// run; every widget of a kind draws the same record.
//
// A record asked for before an OpenGL context exists (headless tests, widgets built before the
// window) still knows its picture's size; it gets its texture on the first request made with a
// context current, so widgets ask again when they draw.
// GUI (OpenGL) thread only.
#pragma once

#include "gui/GLTexture.h"

// The picture of the program resource `resourceId`; not owned, valid until the process ends.
// A resource that does not decode gives an empty record (size 0).
const GLTexture& ToolkitPicture(int resourceId);
