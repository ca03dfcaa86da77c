// atlasviews/ScanCuts.h
// The scan under the atlas in the slice views' frame: the area's corner at the origin, one unit a
// millimetre, the scan set's centre on the area's centre and turned there by the set's own
// transform, as the 3D view and the attachments place it. The placement puts the atlas in this
// frame, so every view that lays the atlas over the scan (the main slice and its thumbnails, the
// key views) draws the scan through here and shows the same anatomy under the same atlas point.
// GL thread.
#pragma once

#include "atlas/KeyViewInput.h"

class BodyArea;
class VolumeTexture;

// The set's cut at `position` (the depth z of an axial cut, the x of a sagittal one, the y of a
// coronal one) over the area's rectangle in that plane, black beneath it: axial over (0, 0) to
// (W, H), sagittal over (y, z) (0, 0) to (H, D), coronal over (x, z) (0, 0) to (W, D), the depth
// growing with the rows. Only where the scan has voxels: beyond its ends or sides nothing of it is
// drawn, not even the black. A set whose voxels are not uploaded yet shows its flat axial image,
// and black over a sagittal or coronal cut.
void DrawScanCut(VolumeTexture& set, const BodyArea& area, KeyOrientation orientation,
                 double position);
