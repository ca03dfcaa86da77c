// atlas/Segment.h
// One user-made 3D object of the segmentation list: a render mesh (empty until a mesh is set on
// it) with a name and a Hidden flag. A new segment gets a random colour (three draws of the
// program's random source, low bytes: blue, green, red) and the name "SegmentedObject <n>", n
// counting the segments made during the run from 1. Held by shared pointers (the manager's list,
// the form's rows). The name has its own lock, so any thread may read or set it; the mesh is
// guarded by the render object's lock.
#pragma once

#include <string>

#include "atlas/ComplexObject.h"
#include "core/LazyLock.h"

class Segment : public ComplexObject {
 public:
  Segment();
  ~Segment() override;

  void SetName(const std::string& name);
  std::string GetName();

  bool Hidden = false;  // a hidden segment is not drawn

 private:
  LazyLock nameLock_;
  std::string name_;
};
