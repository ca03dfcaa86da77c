// atlasviews/ModelPassKey.h
// What an element pass draws the structure models from, added to a view picture's key: every
// layer's states in drawing order with their sides, highlight, colour and models (each model's
// uploaded arrays), and the clip-plane tool's records that cut and cap them in the 3D view; and
// the window part one state's models can touch, for a pass drawn again where looks changed.
// GL thread only (the uploads are read there); takes the registry's lock.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/ViewPicture.h"

void AddModelStates(ViewPictureKey& key);
// The same, but each state's look goes to `looks` (in drawing order) instead of the key.
void AddModelStates(ViewPictureKey& key, std::vector<StateLook>& looks);
void AddClipPlaneRecords(const ClipPlaneRecordSet& records, ViewPictureKey& key);

// The window part the state's models (each widened by the vertex shift bound) can touch when
// drawn under the current matrices times `matrix`, within the viewport and the scissor box;
// false when they cannot touch it at all.
bool ModelsWindowBox(const ObjectState& state, const glm::dmat4& matrix, WindowBox& box);
