// atlas/LayerBound.h
// The highest drawing layer a structure may have. A layer number sizes lists (a slice record's
// layer groups, the registry's layer lists) and the layer walks of picking, so every layer read
// from an atlas file (the outline file, L.tss) is checked against this bound before it is used:
// one damaged value must not become an allocation of gigabytes or a walk of billions of layers.
// Real atlases use a handful of layers; drawn areas use 999. A constant; any thread.
#pragma once

#include <cstdint>

constexpr int32_t kHighestLayer = 1023;
