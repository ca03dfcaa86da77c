// atlas/SliceRecord.h
// Everything the atlas shows on one axial slice: its structure outlines grouped by layer and the
// reference outlines kept apart. The outlines belong to AllOutlines; the record owns its layer
// groups. Owned by its BodyArea; GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class BezierObject;
class BodyArea;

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

  SliceRecord(BodyArea* owner, int32_t area_number, int32_t slice_number)
      : Owner(owner), AreaNumber(area_number), SliceNumber(slice_number) {}
  virtual ~SliceRecord() = default;

  // Files an outline: the reference structure apart, every other into the group of its own layer
  // (a negative layer stays only in Outlines). A null outline is ignored.
  void AddOutline(BezierObject* outline);
  // True when an outline of any layer group has the UID (reference outlines are not searched).
  bool HasStructure(int32_t uid) const;
  void SortLayers();

  // Whether the slice's strokes were made into a drawn element yet, and a fresh set of strokes;
  // the strokes themselves come with the drawing tools.
  bool HasDrawnElement() const { return hasDrawnElement; }
  virtual void NewDrawMode() {}

  BodyArea* Owner = nullptr;
  std::vector<BezierObject*> Outlines;
  std::vector<BezierObject*> ReferenceOutlines;
  int32_t AreaNumber = 0;
  int32_t SliceNumber = 0;
  std::vector<std::unique_ptr<LayerGroup>> Layers;  // index = layer

 protected:
  SliceRecord() = default;  // for scenes in tests
  bool hasDrawnElement = false;
};
