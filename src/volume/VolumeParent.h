// volume/VolumeParent.h
// What a scan volume asks of the scene's volume set that holds it; the volume set implements it.
#pragma once

#include <memory>

class BasicVolumeTexture;

class VolumeParent {
 public:
  virtual ~VolumeParent() = default;
  // Clears the set's uploaded flag, so that its next update on the GL thread uploads its
  // volumes again. Any thread.
  virtual void ClearUploaded() = 0;
  // Draws that one volume as view-aligned 3D texture slices. GL thread.
  virtual void DrawVolume3D(const std::shared_ptr<BasicVolumeTexture>& volume, double opacity,
                            double slice_spacing) = 0;
};
