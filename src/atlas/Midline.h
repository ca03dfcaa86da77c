// atlas/Midline.h
// The x that divides a body area's left (at or below it) from its right: half the area's x extent,
// set by each frame's update. GUI thread.
#pragma once

float& Midline();
