// viewer/shell/standins/DataDazo.h
// Placeholder for the atlas scene's owner and its body area until the atlas scene lands. The
// document makes one DataDazo when the agreement is accepted, runs its update and draw in its own
// passes and hands it mouse events while a body area is open; this placeholder draws nothing and
// loads nothing (LoadBodyArea and ChangeBodyArea leave it without a body area), so no body area
// is ever open and no mouse event reaches it. The records hold only the fields the core uses;
// tests derive from them to stand in a scene. Replaced (and this file removed) when the atlas
// scene lands. GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/Control.h"

// The view settings the core reads and the stereo frame shifts per eye.
struct CurrentDrawSettings {
  bool DrawName = true;  // draw the highlighted structure's name beside the pointer
  float Zoom2D = 1.0f;
  double TranslateX2D = 0;
  double TranslateY2D = 0;
  double TranslateX3D = 0;
  double StereoTranslateX2D = 0;
  double StereoTranslateX3D = 0;
  bool ReverseEyes = false;
};

// One slice of a body area: whether its strokes were made into an element yet.
class SliceRecord {
 public:
  virtual ~SliceRecord() = default;
  bool HasDrawnElement() const { return hasDrawnElement; }
  // Starts a new, empty set of strokes (unfinished ones are dropped). The placeholder keeps none.
  virtual void NewDrawMode() {}

 protected:
  bool hasDrawnElement = false;
};

// The atlas of the open body area.
class BodyArea {
 public:
  virtual ~BodyArea() = default;
  virtual int32_t FirstSliceNumber() { return 0; }
  virtual int32_t LastSliceNumber() { return 0; }
  // Makes the centre of that slice the current depth.
  virtual void GoToSlice(int32_t slice) {}
  // Moves to the highest slice that holds the structure.
  virtual void FindSlice(int32_t uid) {}
  // The slice at the current depth; none while the area holds no slices.
  virtual SliceRecord* CurrentSliceRecord() { return nullptr; }
  virtual void SliceUp() {}
  virtual void SliceDown() {}
  // Length of the area's volume extent.
  double VolumeSizeLength() const;

  int32_t Number = -1;
  double SliceWidth = 0;   // fits the 2D view
  double SliceHeight = 0;
  double VolumeSize[3] = {0, 0, 0};
};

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
