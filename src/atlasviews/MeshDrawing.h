// atlasviews/MeshDrawing.h
// The GPU side of the atlas's meshes: the upload of a mesh's buffers and their deletion, and its
// draws as indexed triangle strips from one vertex array object, in any colour, under a 4 x 4
// matrix, and clipped by user clip planes with the cut faces of a closed mesh capped.
// GL thread only; the caller enables primitive restart (index 65535) around a batch of draws.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "atlas/ComplexObject.h"
#include "atlas/GLClipPlane.h"

struct MeshBuffers;

// Makes the buffers once, when the mesh has strips; nothing once they are made.
void UploadMeshBuffers(MeshBuffers& gpu);
// Deletes the GL names and zeroes them.
void DeleteMeshBuffers(MeshBuffers& gpu);

void DrawMeshColored(const ComplexObject& model, const Rgba& color);
void DrawMeshTransformed(const ComplexObject& model, const Rgba& color, const glm::dmat4& matrix);
void DrawMeshClipped(const ComplexObject& model, const Rgba& color,
                     std::vector<GLClipPlane>& planes);
void DrawMeshClippedTransformed(const ComplexObject& model, const Rgba& color,
                                std::vector<GLClipPlane>& planes, const glm::dmat4& matrix);
// Clipped without caps.
void DrawMeshWithPlanesTransformed(const ComplexObject& model, const Rgba& color,
                                   std::vector<GLClipPlane>& planes, const glm::dmat4& matrix);

// How far the current program may move a vertex along each axis (the displacement tool's reach;
// 0 while nothing moves): the clipped draws widen the mesh's box by it before leaving it out.
glm::dvec3& MeshVertexShiftBound();
