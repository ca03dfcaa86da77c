/*
 * Builds a tube's surface and flat outline in the constructor, without GL calls, and draws them
 * later from display lists. The lists are recorded on the first draw that finds them changed; the
 * colour is set outside them, so it can change without a new recording.
 */
#include "atlasviews/Tube.h"

#include <GL/glew.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "atlas/ConvexHull2D.h"
#include "core/RandomSource.h"

Tube::Tube(const Rgba& color, const glm::dvec3& start, const glm::dvec3& end, double radius)
    : surface_(std::make_shared<Contour>(GL_TRIANGLE_STRIP)),
      start_(start),
      end_(end),
      radius_(radius) {
  Color = color;
  const glm::dvec3 axis = start - end;
  // Any direction off the axis will do: it only fixes where the rings start.
  glm::dvec3 random;
  random.z = NextRandom();
  random.y = NextRandom();
  random.x = NextRandom();
  // Two cross products give unit vectors at right angles to the axis and to each other. The ends
  // must differ, or there is no axis to cross.
  const glm::dvec3 p1 = glm::normalize(glm::cross(axis, random));
  const glm::dvec3 p2 = glm::normalize(glm::cross(axis, p1));
  std::vector<glm::dvec2> flat;
  // Both 0 and 360 degrees are included, giving 37 steps and 74 vertices, so the strip closes on
  // itself.
  for (int degrees = 0; degrees <= 360; degrees += 10) {
    const float theta = static_cast<float>(degrees) * static_cast<float>(M_PI / 180.0);
    const glm::dvec3 offset =
        radius * (double{std::cos(theta)} * p1 + double{std::sin(theta)} * p2);
    surface_->Vertices.push_back(start + offset);
    surface_->Vertices.push_back(end + offset);
    // Dropping z projects both rings onto the xy plane for the hull.
    flat.emplace_back(start.x + offset.x, start.y + offset.y);
    flat.emplace_back(end.x + offset.x, end.y + offset.y);
  }
  ConvexHull2D(flat, Outline);
}

void Tube::Draw() {
  glColor4ub(Color[0], Color[1], Color[2], Color[3]);
  if (outline_list_.Changed()) {
    outline_list_.Compile([this] {
      glBegin(GL_TRIANGLE_FAN);
      for (const glm::dvec2& p : Outline) glVertex2d(p.x, p.y);
      glEnd();
    });
  }
  outline_list_.Call();
}

void Tube::DrawDefault() {
  glColor4ub(Color[0], Color[1], Color[2], 255);
  if (surface_list_.Changed()) surface_list_.Compile([this] { surface_->Draw(); });
  surface_list_.Call();
}
