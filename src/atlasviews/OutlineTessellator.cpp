/*
 * Splits an outline into GL primitives by feeding its points to GLU and collecting what the
 * callbacks return. TessellateOutline fills the shared coordinates, and GLU answers with begin,
 * vertex and end calls that gather one primitive at a time and append it to the results. The
 * callbacks get no context pointer, hence the file-wide state, which the lock must guard from the
 * first reset to the last.
 */
#include "atlasviews/OutlineTessellator.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <array>
#include <deque>
#include <string>

#include "core/LazyLock.h"
#include "core/Log.h"

namespace {

// Valid only inside TessellateOutline, under tessellationLock.
LazyLock tessellationLock;
bool drawWhileTessellating = false;
GLenum currentMode = GL_TRIANGLES;
std::vector<Point2f> currentVertices;
std::vector<std::array<GLdouble, 3>> coordinates;
// Vertices made by the combine callback: GLU hands their addresses back later in the same polygon,
// so they must not move; a deque never moves what it holds as it grows at the end.
std::deque<std::array<GLdouble, 3>> combined;
// Points at a local of the running TessellateOutline call, and is null between calls.
std::vector<OutlinePrimitive>* results = nullptr;

void GLAPIENTRY zoduBegin(GLenum mode) {
  if (drawWhileTessellating) glBegin(mode);
  currentMode = mode;
  currentVertices.clear();
}

// The data is an address in either the input coordinates or the combined vertices; z is dropped.
void GLAPIENTRY zoduVertex(void* data) {
  if (data == nullptr) return Log("WTF?!!@#!%$!");
  const auto* xyz = static_cast<const GLdouble*>(data);
  currentVertices.push_back({static_cast<float>(xyz[0]), static_cast<float>(xyz[1])});
  if (drawWhileTessellating) glVertex3dv(xyz);
}

void GLAPIENTRY zoduEnd() {
  if (drawWhileTessellating) glEnd();
  if (results != nullptr && !currentVertices.empty())
    results->push_back({static_cast<int32_t>(currentMode), currentVertices});
}

// GLU calls this where edges cross and a new vertex is needed. The weights are ignored because a
// vertex carries nothing but its position.
void GLAPIENTRY zoduCombine(GLdouble coords[3], void* /*vertex_data*/[4], GLfloat /*weight*/[4],
                            void** out) {
  combined.push_back({coords[0], coords[1], coords[2]});
  *out = combined.back().data();
}

// An error is only logged, so the caller may receive the primitives gathered so far, or none.
void GLAPIENTRY zoduError(GLenum error) {
  const GLubyte* text = gluErrorString(error);
  Log(std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "") + " " +
      std::to_string(error) + " zoduError|* 458");
}

using Callback = void(GLAPIENTRY*)();

}  // namespace

std::vector<OutlinePrimitive> TessellateOutline(std::vector<Point2f> points,
                                                bool draw_while_tessellating) {
  if (points.size() < 3) return {};
  ScopedLock hold(tessellationLock);
  drawWhileTessellating = draw_while_tessellating;
  currentVertices.clear();
  combined.clear();
  coordinates.clear();
  coordinates.reserve(points.size());  // GLU keeps these addresses until the polygon ends
  for (const Point2f& p : points) coordinates.push_back({p.x, p.y, 0.0});
  std::vector<OutlinePrimitive> result;
  results = &result;

  GLUtesselator* tess = gluNewTess();
  if (tess == nullptr) {
    results = nullptr;
    return {};
  }
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&zoduBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&zoduVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&zoduEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<Callback>(&zoduCombine));
  gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<Callback>(&zoduError));
  gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.001);
  // An area the outline winds round twice in the same direction has winding number 2 and is
  // filled; GLU's default odd rule would leave it as a hole.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessBeginPolygon(tess, nullptr);
  gluTessBeginContour(tess);
  gluTessNormal(tess, 0, 0, 1);
  // The first pointer gives the position, the second is what zoduVertex receives back.
  for (auto& xyz : coordinates) gluTessVertex(tess, xyz.data(), xyz.data());
  gluTessEndContour(tess);
  // Callbacks can run until this returns, so the coordinates, combined vertices and results must
  // stay in place up to here.
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);

  results = nullptr;
  combined.clear();
  return result;
}
