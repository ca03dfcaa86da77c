// atlasviews/Displacement.h
// The mass effect of the displacement tool, as the model vertex stages apply it (the GLSL twin is
// the shader header "Header Displacement"; this is the reference the tests hold it to), and the
// uniforms that carry it to a model program.
//
// For a vertex V, the picked position P, the volume size S, the mass m and the infiltration
// reach f: D = (P - V) / S per axis, L = |D|, T = m exp(-L / f); the vertex moves to
// V - (D / L) T S / 10, away from P, on each axis by at most m / 10 of the size on that axis.
// No displacement when f <= 0, for a vertex at P itself (L = 0 has no direction), or when an axis
// of S is not positive.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class Shader;
class DisplacementForm;

glm::dvec3 DisplacedVertex(const glm::dvec3& vertex, const glm::dvec3& position,
                           const glm::dvec3& volumeSize, double mass, double infiltration);

// The four displacement uniforms of a model program.
struct DisplacementUniforms {
  glm::vec3 position{0, 0, 0};    // "DisplacementPosition", in slice coordinates
  glm::vec3 volumeSize{0, 0, 0};  // "VolumeSize"
  float mass = 0;                 // "Mass"
  float infil = 0;                // "Infil": the square root of the tool's infiltration
};

// What the slice passes hand the model programs. With a tool that is switched on: its picked
// position brought into slice coordinates by the inverse of `placement`, and, when
// `displacementFlag` is set, its mass effect and the square root of its infiltration (else 0 and
// 0). Without a tool (null: no form, scene or body area) or with the tool off: position 0, mass 0,
// infiltration 0. The volume size is `volumeSize` either way.
DisplacementUniforms DisplacementUniformsFor(const DisplacementForm* tool,
                                             const glm::dmat4& placement,
                                             const glm::dvec3& volumeSize, bool displacementFlag);

// The farthest the uniforms move a model vertex along each axis: |Mass| x VolumeSize / 10 while
// Infil is positive, else nothing.
glm::dvec3 LargestDisplacement(const DisplacementUniforms& uniforms);

// Sets the four uniforms on the program (it need not be current). GL thread.
void SetDisplacementUniforms(const Shader& shader, const DisplacementUniforms& uniforms);
