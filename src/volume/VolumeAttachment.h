// volume/VolumeAttachment.h
// Something drawn with a scene volume set's placement (a model tied to the scan). The set draws
// its attachments under its own transform; the attachment draws itself with the current matrix.
// Held by std::shared_ptr; drawn on the GL thread.
#pragma once

#include <glm/mat4x4.hpp>

class VolumeAttachment {
 public:
  virtual ~VolumeAttachment() = default;
  // Nothing to draw; the set skips it.
  virtual bool IsEmpty() const = 0;
  virtual void Draw() = 0;
  // Draws cut by the clip value, under `matrix` (the caller's matrix times the set's transform).
  virtual void DrawClipped(double value, const glm::dmat4& matrix) = 0;
};
