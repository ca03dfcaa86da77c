// gui/GLPrimitiveRestart.h
// Primitive restart, which strips of many pieces need: OpenGL 3.1's own where the driver offers
// that version, otherwise the GL_NV_primitive_restart extension of OpenGL 2.x drivers (a client
// state with an index of its own). The form is chosen once, at the first call with a context.
// GL thread.
#pragma once

#include <cstdint>

namespace GL {

// Whether the driver offers either form.
bool PrimitiveRestartOffered();
// On, restarting at `index`.
void EnablePrimitiveRestart(uint32_t index);
void DisablePrimitiveRestart();
bool PrimitiveRestartEnabled();
void SetPrimitiveRestartIndex(uint32_t index);
// The index it restarts at; 0 without either form.
uint32_t PrimitiveRestartIndex();

}  // namespace GL
