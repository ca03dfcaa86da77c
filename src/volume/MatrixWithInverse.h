// volume/MatrixWithInverse.h
// A transform kept together with its inverse: setting either side recomputes the other, so the
// two never disagree. A plain value; its owner guards it with its own lock.
#pragma once

#include <glm/mat4x4.hpp>

struct MatrixWithInverse {
  glm::dmat4 matrix{1.0};
  glm::dmat4 inverse{1.0};

  void SetMatrix(const glm::dmat4& m) {
    matrix = m;
    inverse = glm::inverse(m);
  }
  void SetInverse(const glm::dmat4& m) {
    inverse = m;
    matrix = glm::inverse(m);
  }
};
