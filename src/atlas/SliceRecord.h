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

  // The drawn element's state takes the DrawColor of the owner's settings (when there are any).
  SliceRecord(BodyArea* owner, int32_t area_number, int32_t slice_number);
  virtual ~SliceRecord() = default;

  // Files an outline: the reference structure apart, every other into the group of its own layer
  // (a negative layer stays only in Outlines). A null outline is ignored.
  void AddOutline(BezierObject* outline);
  // True when an outline of any layer group has the UID (reference outlines are not searched).
  bool HasStructure(int32_t uid) const;
  void SortLayers();

  bool HasDrawnElement() const { return DrawnArea != nullptr; }
  // Replaces the area strokes with an empty set in the DrawColor of the owner's settings (the old
  // points go).
  virtual void NewDrawMode();
  // The owner's midline; without an owner, that of an area before its first frame.
  float Midline() const;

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
};
