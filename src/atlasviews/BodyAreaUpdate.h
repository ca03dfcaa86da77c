// atlasviews/BodyAreaUpdate.h
// The body area's per-frame preparation of what the views draw with. GUI thread.
#pragma once

#include <cstdint>

#include "atlas/BodyArea.h"

struct SceneViews;

// Once a frame: the midline, the views' extent and render divisor, the slab clip planes, the
// placement, the axial view's matrices, the key views' centring, the alignment scale's floor and
// the 3D spin (now_ms: monotonic clock; the views keep the last spin time). Nothing reads the
// settings when there are none.
void UpdateBodyAreaFrame(BodyArea& area, SceneViews& views, CurrentDrawSettings* settings,
                         int64_t now_ms, bool mouse_button_held);
