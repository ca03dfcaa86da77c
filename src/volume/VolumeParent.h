// volume/VolumeParent.h
// What a scan volume asks of the scene's volume set that holds it; the volume set implements it.
#pragma once

class VolumeParent {
 public:
  virtual ~VolumeParent() = default;
  // Clears the set's uploaded flag, so that its next update on the GL thread uploads its
  // volumes again. Any thread.
  virtual void ClearUploaded() = 0;
};
