// atlas/ModelPassKey.h
// What an element pass draws the structure models from, added to a view picture's key: every
// layer's states in drawing order with their sides, highlight, colour and models (each model's
// uploaded arrays), and the clip-plane tool's records that cut and cap them in the 3D view.
// GL thread only (the uploads are read there); takes the registry's lock.
#pragma once

#include "atlas/ViewPicture.h"

void AddModelStates(ViewPictureKey& key);
void AddClipPlaneRecords(ViewPictureKey& key);
