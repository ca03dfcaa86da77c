/*
 * Sends each primitive-restart call either to the core OpenGL 3.1 entry points or to the NV
 * extension's client state. DriverRestartForm picks the branch from the driver version and keeps
 * its answer in a static, so the public functions share one choice and need no set-up call. With
 * neither form the setters do nothing and the getters answer false or 0.
 */
#include "gui/GLPrimitiveRestart.h"

#include <GL/glew.h>

#include "gui/GLDriverVersion.h"

namespace {

enum class RestartForm { kUnknown, kNone, kCore, kExtension };

RestartForm DriverRestartForm() {
  static RestartForm form = RestartForm::kUnknown;
  if (form != RestartForm::kUnknown) return form;
  const int gl = CurrentGLDriverVersion().gl;
  if (gl == 0) return RestartForm::kNone;  // no context yet: asked again next time
  // The core form wins without a look at the extension list: a gl of 33 gives kCore at once, while
  // 21 gives kExtension or kNone by the extension.
  if (gl >= 31)
    form = RestartForm::kCore;
  else if (DriverOffersExtension("GL_NV_primitive_restart"))
    form = RestartForm::kExtension;
  else
    form = RestartForm::kNone;
  return form;
}

}  // namespace

namespace GL {

bool PrimitiveRestartOffered() {
  const RestartForm form = DriverRestartForm();
  return form == RestartForm::kCore || form == RestartForm::kExtension;
}

void EnablePrimitiveRestart(uint32_t index) {
  switch (DriverRestartForm()) {
    case RestartForm::kCore:
      glEnable(GL_PRIMITIVE_RESTART);
      glPrimitiveRestartIndex(index);
      break;
    case RestartForm::kExtension:
      // The NV form is client state, so glEnable and glDisable do not switch it.
      glEnableClientState(GL_PRIMITIVE_RESTART_NV);
      glPrimitiveRestartIndexNV(index);
      break;
    default: break;
  }
}

void DisablePrimitiveRestart() {
  switch (DriverRestartForm()) {
    case RestartForm::kCore: glDisable(GL_PRIMITIVE_RESTART); break;
    case RestartForm::kExtension: glDisableClientState(GL_PRIMITIVE_RESTART_NV); break;
    default: break;
  }
}

bool PrimitiveRestartEnabled() {
  switch (DriverRestartForm()) {
    case RestartForm::kCore: return glIsEnabled(GL_PRIMITIVE_RESTART) == GL_TRUE;
    case RestartForm::kExtension: return glIsEnabled(GL_PRIMITIVE_RESTART_NV) == GL_TRUE;
    default: return false;
  }
}

void SetPrimitiveRestartIndex(uint32_t index) {
  switch (DriverRestartForm()) {
    case RestartForm::kCore: glPrimitiveRestartIndex(index); break;
    case RestartForm::kExtension: glPrimitiveRestartIndexNV(index); break;
    default: break;
  }
}

uint32_t PrimitiveRestartIndex() {
  GLint index = 0;
  switch (DriverRestartForm()) {
    case RestartForm::kCore: glGetIntegerv(GL_PRIMITIVE_RESTART_INDEX, &index); break;
    case RestartForm::kExtension: glGetIntegerv(GL_PRIMITIVE_RESTART_INDEX_NV, &index); break;
    default: break;
  }
  // The query delivers a signed value; an index read as -1 becomes 0xFFFFFFFF again here.
  return static_cast<uint32_t>(index);
}

}  // namespace GL
