/*
 * Adapts a structure state to the interface through which a volume draws its attached structures,
 * forwarding the draws to the state drawing functions.
 */
#include "atlasviews/ObjectStateAttachment.h"

#include <mutex>

#include "atlas/ObjectState.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/ObjectStateDrawing.h"

std::shared_ptr<ObjectStateAttachment> ObjectStateAttachment::Make(ObjectState* state) {
  if (state == nullptr) return nullptr;
  static std::once_flag installed;
  // Threads making attachments at the same time wait here until the pass is installed, so none
  // gets one before that.
  std::call_once(installed, [] { InstallAttachedStructurePass({Element::BeginDraw, Element::EndDraw}); });
  return std::shared_ptr<ObjectStateAttachment>(new ObjectStateAttachment(state));
}

int32_t ObjectStateAttachment::Uid() const { return state_->Uid; }

// Locks for itself; the draws leave locking to the functions they call.
bool ObjectStateAttachment::IsEmpty() const {
  ScopedLock hold(ObjectStateRegistry::Lock());
  return state_->Models.empty();
}

void ObjectStateAttachment::Draw() { DrawStructureModels(*state_); }

void ObjectStateAttachment::DrawTransformed(int32_t, const glm::dmat4& matrix) {
  DrawStructureModelsTransformed(*state_, matrix);
}
