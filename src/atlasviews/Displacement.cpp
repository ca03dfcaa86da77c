/*
 * Computes how the displacement tool pushes model vertices away from the picked point, and
 * prepares the same quantities as shader uniforms. DisplacementUniformsFor gathers them from the
 * form, SetDisplacementUniforms uploads them, and LargestDisplacement bounds the movement they can
 * cause.
 */
#include "atlasviews/Displacement.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "atlasviews/DisplacementForm.h"
#include "volume/Shader.h"

glm::dvec3 DisplacedVertex(const glm::dvec3& vertex, const glm::dvec3& position,
                           const glm::dvec3& volumeSize, double mass, double infiltration) {
  // Written as negated comparisons so that NaN is caught as well as zero and negative sizes.
  const bool emptyAxis = !(volumeSize.x > 0 && volumeSize.y > 0 && volumeSize.z > 0);
  if (!(infiltration > 0) || emptyAxis) return vertex;
  const glm::dvec3 d = (position - vertex) / volumeSize;
  const double length = glm::length(d);
  if (!(length > 0)) return vertex;
  // With size 100, an offset of 50 along x, mass 1 and infiltration 0.25, the length is 0.5 and
  // the strength exp(-2), about 0.135; the vertex moves about 1.35 away from the position.
  const double strength = mass * std::exp(-length / infiltration);
  return vertex + (d / length) * strength * volumeSize / -10.0;
}

DisplacementUniforms DisplacementUniformsFor(const DisplacementForm* tool,
                                             const glm::dmat4& placement,
                                             const glm::dvec3& volumeSize, bool displacementFlag) {
  DisplacementUniforms uniforms;
  uniforms.volumeSize = glm::vec3(volumeSize);
  if (tool == nullptr || !tool->IsOn()) return uniforms;
  const glm::dvec3 picked = tool->PickedPosition;
  // The w of 1 makes the translation in the placement count.
  uniforms.position = glm::vec3(glm::inverse(placement) * glm::dvec4(picked, 1.0));
  if (displacementFlag) {
    uniforms.mass = tool->MassEffect;
    uniforms.infil = std::sqrt(tool->Infiltration);
  }
  return uniforms;
}

glm::dvec3 LargestDisplacement(const DisplacementUniforms& uniforms) {
  if (!(uniforms.infil > 0)) return glm::dvec3(0);
  // The exponential never exceeds 1 and neither does a component of the unit direction, so this is
  // an upper bound. Mass 0.5 and size 200 give 10.
  return std::fabs(static_cast<double>(uniforms.mass)) * glm::dvec3(glm::abs(uniforms.volumeSize)) / 10.0;
}

void SetDisplacementUniforms(const Shader& shader, const DisplacementUniforms& uniforms) {
  shader.SetUniform(&uniforms.position.x, shader.GetUniformLocation("DisplacementPosition"), 3);
  shader.SetUniform(&uniforms.volumeSize.x, shader.GetUniformLocation("VolumeSize"), 3);
  shader.SetUniform1f("Mass", &uniforms.mass);
  shader.SetUniform1f("Infil", &uniforms.infil);
}
