// volume/AttachedStructure.h
// A structure whose 3D models a series volume draws with itself (an anatomical structure of the
// atlas, attached to a scan). The volume library knows only this interface; the atlas implements
// it over its structure states and installs the element pass that brackets their drawing, so the
// volume library never depends on the atlas.
// Held by std::shared_ptr in the volume's attachment list; drawn on the GL thread.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>

class AttachedStructure {
 public:
  virtual ~AttachedStructure() = default;
  virtual int32_t Uid() const = 0;
  // Nothing to draw; the volume skips it.
  virtual bool IsEmpty() const = 0;
  // Draws the models with the current matrix / under `matrix`, `mode` handed through.
  virtual void Draw() = 0;
  virtual void DrawTransformed(int32_t mode, const glm::dmat4& matrix) = 0;
};

// What opens and closes a pass of attached-structure drawing (client arrays, primitive restart,
// the element uniforms). Empty calls until the atlas installs its pass. GL thread.
struct AttachedStructurePass {
  std::function<void()> begin;
  std::function<void()> end;
};
void InstallAttachedStructurePass(AttachedStructurePass pass);
const AttachedStructurePass& TheAttachedStructurePass();
