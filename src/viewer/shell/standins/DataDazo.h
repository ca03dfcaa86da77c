// viewer/shell/standins/DataDazo.h
// Placeholder for the atlas scene's owner until it lands; the body area and the view settings are
// the atlas's own. The document makes one DataDazo when the agreement is accepted, runs its update
// and draw in its own passes and hands it mouse events while a body area is open; this placeholder
// draws nothing and loads nothing (LoadBodyArea and ChangeBodyArea leave it without a body area),
// so no body area is ever open and no mouse event reaches it. Tests derive from it and from
// BodyArea to stand in a scene. Replaced (and this file removed) when the scene owner lands.
// GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "atlas/BodyArea.h"
#include "atlas/CurrentDrawSettings.h"
#include "gui/Control.h"

// The scene owner: a control that is not a child of the document.
class DataDazo : public Control {
 public:
  DataDazo();
  // The open body area (none while nothing is open) and the view settings (may be absent).
  BodyArea* CurrentBodyArea() const { return bodyArea; }
  std::shared_ptr<CurrentDrawSettings> DrawSettings() const { return drawSettings; }
  // Loads body area n with new view settings; the placeholder loads nothing.
  virtual void LoadBodyArea(int32_t number) {}
  // Frees the open area and loads area n when n > 0 (nothing when n is already open); the
  // placeholder has none to free or load.
  virtual void ChangeBodyArea(int32_t number) {}

 protected:
  BodyArea* bodyArea = nullptr;  // owned by the scene
  std::shared_ptr<CurrentDrawSettings> drawSettings;
};

// The one scene owner; empty until the agreement is accepted. Owned through this pointer; never
// deleted by the program.
DataDazo*& TheDataDazo();
