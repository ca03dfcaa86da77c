/*
 * Walks the registry's layer lists and draws the structures' models inside a shared bracket of
 * client state and primitive restart. BeginDraw looks the uniform locations up in the program
 * current at that moment and keeps them in one static record. SetUniforms later applies them to
 * whatever program is then current, so the program must be current before BeginDraw and stay so
 * until EndDraw. Each pass holds the registry lock while it uses the state pointers from the
 * lists.
 */
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/MeshDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

#include <glm/common.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StripIndices.h"
#include "atlasviews/ObjectStateDrawing.h"
#include "gui/GLNesting.h"
#include "gui/GLPrimitiveRestart.h"

namespace Element {
namespace {

GLuint CurrentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLuint>(program);
}

}  // namespace

ElementUniforms& Uniforms() {
  static ElementUniforms uniforms;
  return uniforms;
}

void BeginDraw() {
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  GL::EnablePrimitiveRestart(kStripRestartIndex);
  // Without a program the earlier locations stay; SetUniforms then does nothing, as it tests for a
  // current program first.
  if (const GLuint program = CurrentProgram()) {
    Uniforms().highlight = glGetUniformLocation(program, "Highlight");
    Uniforms().showLeft = glGetUniformLocation(program, "ShowLeftSide");
    Uniforms().showRight = glGetUniformLocation(program, "ShowRightSide");
  }
}

void EndDraw() {
  GL::DisablePrimitiveRestart();
  GL::PopClientAttrib();
}

void SetUniforms(bool highlight, bool show_left, bool show_right) {
  const GLuint program = CurrentProgram();
  if (program == 0 || !Uniforms().Valid()) return;
  glProgramUniform1i(program, Uniforms().highlight, highlight ? 1 : 0);
  glProgramUniform1i(program, Uniforms().showLeft, show_left ? 1 : 0);
  glProgramUniform1i(program, Uniforms().showRight, show_right ? 1 : 0);
}

void DrawLayersTransformed(const glm::dmat4& matrix) {
  // An empty plane list turns the clipped pass into an uncut one.
  std::vector<GLClipPlane> none;
  DrawLayersClipped(none, matrix);
}

void DrawLayersSeeThrough(const glm::dmat4& matrix) {
  std::vector<GLClipPlane> none;
  glm::dmat4 modelview(1.0);
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(modelview));
  const glm::dmat4 to_eye = modelview * matrix;
  BeginDraw();
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    std::vector<std::pair<double, ObjectState*>> see_through;  // eye depth (farther: lower), state
    for (const std::vector<ObjectState*>& layer : ObjectStateRegistry::LayerLists())
      for (ObjectState* state : layer) {
        if (!ModelsSeeThrough(*state)) {
          DrawStructureModelsClipped(*state, none, matrix);
          continue;
        }
        // The box starts inside out, so a structure without any mesh keeps low above high and is
        // skipped below.
        glm::dvec3 low(1e300), high(-1e300);
        for (const auto& model : state->Models)
          if (const auto* mesh = dynamic_cast<const ComplexObject*>(model.get()))
            low = glm::min(low, mesh->BoundsMin()), high = glm::max(high, mesh->BoundsMax());
        if (low.x > high.x) continue;
        // Eye space looks down the negative z axis, so ascending z is farthest first: a box
        // centred at -300 is drawn before one at -100.
        see_through.emplace_back((to_eye * glm::dvec4((low + high) / 2.0, 1)).z, state);
      }
    // Sorting stably keeps structures of equal depth in layer order.
    std::stable_sort(see_through.begin(), see_through.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    // Depth testing is left as it was; only writing stops, and the caller's mask is put back after
    // the loop.
    glDepthMask(GL_FALSE);
    for (const auto& [depth, state] : see_through) DrawStructureModelsClipped(*state, none, matrix);
    glDepthMask(writes);
  }
  EndDraw();
}

void DrawLayersClipped(std::vector<GLClipPlane>& planes, const glm::dmat4& matrix) {
  BeginDraw();
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    for (const std::vector<ObjectState*>& layer : ObjectStateRegistry::LayerLists())
      for (ObjectState* state : layer) DrawStructureModelsClipped(*state, planes, matrix);
  }
  EndDraw();
}

void DrawHiddenLayer(int32_t layer, std::vector<GLClipPlane>& planes, const glm::dmat4& matrix) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  const auto& layers = ObjectStateRegistry::LayerLists();
  // Leaving before BeginDraw keeps the pushes and pops balanced.
  if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return;
  BeginDraw();
  for (ObjectState* state : layers[static_cast<size_t>(layer)]) {
    if (state->Models.empty() || state->ShowLeft || state->ShowRight || state->Highlighted)
      continue;
    SetUniforms(true, false, false);
    for (const auto& model : state->Models)
      if (auto* mesh = dynamic_cast<ComplexObject*>(model.get()))
        DrawMeshWithPlanesTransformed(*mesh, {0, 0, 255, 255}, planes, matrix);
  }
  EndDraw();
}

}  // namespace Element
