// atlas/KeyViewCut.h
// The sagittal or coronal key view's cut through the atlas outlines: for every shown outline of
// every slice record, in record order, the segments where the cut line at the atlas x or y under
// the scan's current one (through the placement) meets it, in atlas coordinates. Cutting walks
// every outline of the area, so the cut is kept and made again only when something it is made
// from changed: the area, the orientation, that atlas position, the extent, an
// outline (OutlineChangeCount) or the sides shown of a structure it walked, or its highlight while
// a side is hidden (read from the structures themselves, so no counter can be missed), and the
// wireframe switch, which adds the hidden outlines of layer 0, and the align switch, which adds
// the reference outlines (the alignment tool shows their structure while aligning). The
// outlines' colours are not part of it: drawing reads them. Owned by its key view; GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "atlas/BezierObject.h"

class BodyArea;
class ObjectState;

class KeyViewCut {
 public:
  // One outline the cut meets and its segments (a range of Segments()).
  struct Crossing {
    const BezierObject* outline = nullptr;
    size_t first = 0, count = 0;
  };

  // Whether the key views show the outline: its structure is shown on a side or highlighted, or
  // the outline lies in layer 0 while the wireframe is on.
  static bool Shown(const BezierObject& outline, bool wireframe);
  // Makes the cut again unless nothing it is made from changed since the last call.
  void Update(bool sagittal, BodyArea& area);
  const std::vector<Crossing>& Crossings() const { return crossings_; }
  const std::vector<CutSegment>& Segments() const { return segments_; }
  int64_t Builds() const { return builds_; }  // how often the cut was made

 private:
  // What a walked structure's outlines are cut by: its sides shown and, while a side is hidden,
  // its highlight.
  struct StructureSides {
    const ObjectState* state = nullptr;
    bool left = false, right = false, highlighted = false;
    bool operator==(const StructureSides& other) const {
      return state == other.state && left == other.left && right == other.right &&
             highlighted == other.highlighted;
    }
  };
  struct Key {
    const BodyArea* area = nullptr;
    bool sagittal = false, wireframe = false, aligning = false;
    double position = 0, extent = 0, midline = 0;
    int64_t outlines = -1;
    size_t records = 0;
    bool operator==(const Key& other) const {
      return area == other.area && sagittal == other.sagittal && wireframe == other.wireframe &&
             aligning == other.aligning && position == other.position && extent == other.extent &&
             midline == other.midline && outlines == other.outlines && records == other.records;
    }
  };
  static StructureSides SidesOf(const ObjectState* state);
  bool SidesUnchanged() const;
  void Build(BodyArea& area);

  Key key_;
  std::vector<StructureSides> sides_;  // of every structure the last build walked
  std::vector<Crossing> crossings_;
  std::vector<CutSegment> segments_;
  int64_t builds_ = 0;
};
