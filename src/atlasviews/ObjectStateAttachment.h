// atlasviews/ObjectStateAttachment.h
// A structure state attached to a series volume: the atlas's side of volume/AttachedStructure.h.
// Making one installs, once, the element pass (Element::BeginDraw / EndDraw) as the volumes'
// attached-structure pass. The state is not owned; registered states live for the whole run.
// GL thread for drawing; made on any thread.
#pragma once

#include <memory>

#include "volume/AttachedStructure.h"

class ObjectState;

class ObjectStateAttachment : public AttachedStructure {
 public:
  // nullptr for a null state.
  static std::shared_ptr<ObjectStateAttachment> Make(ObjectState* state);

  int32_t Uid() const override;
  bool IsEmpty() const override;  // no models to draw
  void Draw() override;
  // The atlas's transformed draw has no mode; it is not used.
  void DrawTransformed(int32_t mode, const glm::dmat4& matrix) override;

 private:
  explicit ObjectStateAttachment(ObjectState* state) : state_(state) {}
  ObjectState* state_;
};
