/*
 * Reads the matrices, viewport and scissor box from GL, lets BoxWindowRect project the box, and
 * trims the result to the scissor box. It needs a current GL context, and rect is written only
 * when the function returns true.
 */
#include "atlasviews/CurrentBoxWindowRect.h"

#include <GL/glew.h>

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

bool CurrentBoxWindowRect(const glm::dvec3& box_min, const glm::dvec3& box_max,
                          const glm::dmat4& matrix, WindowRect& rect) {
  glm::dmat4 projection, model_view;
  glGetDoublev(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(model_view));
  glm::ivec4 viewport;
  glGetIntegerv(GL_VIEWPORT, glm::value_ptr(viewport));
  // The viewport places the box; the scissor box only cuts the rectangle down (a key view
  // scissors a part of the window's viewport).
  WindowRect covered;
  // The rightmost matrix acts first: the box goes through `matrix`, then model-view, then
  // projection.
  if (!BoxWindowRect(box_min, box_max, projection * model_view * matrix, viewport, covered))
    return false;
  if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
    glm::ivec4 scissor;
    glGetIntegerv(GL_SCISSOR_BOX, glm::value_ptr(scissor));
    // A covered span of 10 to 60 and a scissor span of 40 to 140 leave 40 to 60, a width of 20.
    // Spans that merely touch count as empty.
    const int32_t left = std::max(covered.x, scissor.x), bottom = std::max(covered.y, scissor.y);
    const int32_t right = std::min(covered.x + covered.width, scissor.x + scissor.z);
    const int32_t top = std::min(covered.y + covered.height, scissor.y + scissor.w);
    if (right <= left || top <= bottom) return false;
    covered = {left, bottom, right - left, top - bottom};
  }
  rect = covered;
  return true;
}
