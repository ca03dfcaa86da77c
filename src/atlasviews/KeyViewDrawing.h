// atlasviews/KeyViewDrawing.h
// The key views' own drawing of a slice through the current position: the scan volume set's
// slice (through VolumeTexture) under the atlas outlines of the shown structures: on the axial
// view the outlines of the current slice record, on the sagittal and coronal views each record's
// outlines cut at the current x or y, one slice thick, and over them the structure models cut
// there (the outlines of a structure with models are empty); the outlines take the slice views'
// colour rules (the cuts, outlines and models, at half the GUI opacity, a quarter in align mode),
// and the crosshairs are drawn at the current position as on the axial view. The scan is drawn
// as every slice view draws it (ScanCuts.h), the axial view's for the slice number shown, the
// atlas where its placement puts it over the scan. The origin is the area's corner, one unit a
// scene unit, the vertical axis growing with the body axis. GL thread.
#pragma once

#include "atlas/KeyViewInput.h"

class BodyArea;
class PassLayer;
class KeyViewCut;
class Scene;

// The sagittal and coronal views cut the outlines through `cut` and draw the models through
// `layer`, which keep what they hold while nothing it is made from changes; the axial view uses
// neither. The scene gives the volume set and the view settings.
void DrawKeySlice(Scene& scene, KeyOrientation orientation, BodyArea& area, KeyViewCut& cut,
                  PassLayer& layer);
