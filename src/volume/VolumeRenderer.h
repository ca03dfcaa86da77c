// volume/VolumeRenderer.h
// The GPU ray caster of a scene volume set, as the set sees it: the set creates one on demand
// through the installed factory and keeps it until it is cleared; the ray caster reads the set
// (its volumes, transform and sizes) itself. The ray caster's issue installs the factory; until
// then no ray caster is made. GL thread.
#pragma once

#include <functional>
#include <memory>

class VolumeTexture;

class VolumeRenderer {
 public:
  virtual ~VolumeRenderer() = default;
};

// Makes the ray caster for that set; may return nullptr.
using VolumeRendererFactory = std::function<std::shared_ptr<VolumeRenderer>(VolumeTexture& set)>;
// An empty function removes the factory.
void SetVolumeRendererFactory(VolumeRendererFactory factory);
const VolumeRendererFactory& GetVolumeRendererFactory();
