// atlas/SliceRecord.h
// Everything the atlas shows on one axial slice: its structure outlines grouped by layer and the
// reference outlines kept apart, its freehand strokes, the strokes of an area being drawn and the
// drawn element made of them. The outlines (the drawn element too) belong to AllOutlines; the
// record owns its layer groups, its strokes and the drawn element's state. Owned by its BodyArea;
// GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "atlas/DrawMode.h"
#include "atlas/ObjectState.h"

class BezierObject;
class BodyArea;
class ObjectState;
struct MouseEventArgs;

struct LayerGroup {
  int32_t AreaNumber = 0;
  int32_t SliceNumber = 0;
  int32_t LayerIndex = 0;
  std::vector<BezierObject*> Outlines;  // by draw order after loading
};

class SliceRecord {
 public:
  // The structure whose outlines are the reference outlines of alignment.
  static constexpr int32_t kReferenceUid = 5004664;

  // The drawn element's state takes the settings' DrawColor (when there are settings).
  SliceRecord(BodyArea* owner, int32_t area_number, int32_t slice_number);
  virtual ~SliceRecord() = default;

  // Files an outline: the reference structure apart, every other into the group of its own layer
  // (a negative layer stays only in Outlines). A null outline is ignored.
  void AddOutline(BezierObject* outline);
  // True when an outline of any layer group has the UID (reference outlines are not searched).
  bool HasStructure(int32_t uid) const;
  void SortLayers();
  // Draws the slice (GL thread, "Solid Unlighted" current): the reference outlines while
  // aligning, then every layer group from layer 0 up; nothing without view settings. The strokes
  // and drawn areas join here with the drawing tools.
  void Draw() const;

  // The axial view's tests at the event's point (slice coordinates, z the current depth), layer
  // by layer from the top: models crossing the slice at the point first, then the layer's
  // outlines; the first hit wins. Hover highlights it (clearing every highlight when nothing is
  // hit); a left click runs the held-key actions; a right click opens the structure menu.
  // The drawing tools come first (OnDrawingEvent); hover only closes a freehand stroke.
  void OnHover(MouseEventArgs& event);
  void OnLeftClick(MouseEventArgs& event);
  void OnRightClick(MouseEventArgs& event) const;
  // The drawing tools on a left drag, its release or a click (no Shift, Ctrl or Alt unless said):
  //   area-of-interest tool, area strokes present: button held -> point added to the area stroke;
  //                                                button changed -> the drawn element is made
  //   freehand tool or eraser: neither held nor changed -> the stroke ends (the next is new);
  //                            eraser or Shift held -> erased around the point; else point added
  //   neither tool: the click test.
  void OnDrawingEvent(MouseEventArgs& event);

  bool HasDrawnElement() const { return DrawnArea != nullptr; }
  // Replaces the area strokes with an empty set in the settings' DrawColor (the old points go).
  virtual void NewDrawMode();

  BodyArea* Owner = nullptr;
  std::vector<BezierObject*> Outlines;
  std::vector<BezierObject*> ReferenceOutlines;
  int32_t AreaNumber = 0;
  int32_t SliceNumber = 0;
  std::vector<std::unique_ptr<LayerGroup>> Layers;  // index = layer
  DrawMode FreehandStrokes;
  std::unique_ptr<DrawMode> AreaStrokes;
  ObjectState DrawnAreaState{0};       // the drawn element's state; not in the registry
  BezierObject* DrawnArea = nullptr;  // in AllOutlines; deleted through ClearDrawnAreas

 protected:
  SliceRecord() = default;  // for scenes in tests

 private:
  // Runs on_model for the first structure whose model crosses the slice at the point and then
  // on_outlines for the layer's outlines, from the highest layer down, until the event is handled.
  template <typename OnModel, typename OnOutlines>
  void WalkLayers(MouseEventArgs& event, OnModel on_model, OnOutlines on_outlines) const;
  // The area-of-interest tool's and the freehand tool's answer to one event (OnDrawingEvent).
  void DrawAreaOfInterest(MouseEventArgs& event);
  void DrawFreehand(MouseEventArgs& event, const CurrentDrawSettings& settings);
};
