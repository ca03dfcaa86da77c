// atlasviews/BodyArea3DView.h
// The 3D view of a body area: the camera applied, the structure models drawn (cut and capped by
// the clip planes), the picture kept between frames, and picking and turning with the mouse.
// The scene is the area's: its settings, camera, volume set and shared view values.
// GUI thread, with the GL context current for drawing and picking.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "atlas/BodyArea.h"

class ObjectState;
class Scene;
struct MouseEventArgs;

// Clears the window rectangle (pixels from the top left), applies the camera with a perspective
// of its aspect and draws the structure models, centred on the area. Nothing without settings
// or camera. The models' picture is kept and copied back while nothing it is drawn from changes.
void Draw3DView(Scene& scene, BodyArea& area, int32_t left, int32_t top, int32_t width,
                int32_t height);
// Forgets the kept pictures: the next frame draws every view afresh.
void DropViewPictures(Scene& scene);
// The structure whose model the view ray under the window point meets first, through the
// matrices the camera captured at its last Apply; none on a miss. The hit is where the placement
// puts it, in the frame of the cursor point and the slice views (not centred as in the 3D view).
// The ray runs only through what the enabled clip planes keep.
ObjectState* PickStructure(const Scene& scene, BodyArea& area, double window_x, double window_y,
                           glm::dvec3& hit);
// The 3D view's handlers; an event already handled is left alone. Highlights, clicks and the menu
// go through the scene's actions.
void OnModelHover(Scene& scene, BodyArea& area, MouseEventArgs& event);
void OnModelLeftClick(Scene& scene, BodyArea& area, MouseEventArgs& event);
void OnModelRightClick(Scene& scene, BodyArea& area, MouseEventArgs& event);
// A right drag turns the 3D view by the event's movement: the free camera by its turn mode;
// else with Shift and Ctrl held it pans (each translation kept within the largest extent); else
// it turns the view's vertical and horizontal angles by half a degree a pixel.
void OnRotateDrag(Scene& scene, BodyArea& area, MouseEventArgs& event);
