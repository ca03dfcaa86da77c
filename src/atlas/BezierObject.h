// atlas/BezierObject.h
// One 2D outline of one structure on one axial slice: its points and fill in slice-plane scene
// units, bounding box, depth and the link to the structure's state; the point and distance tests
// of picking, the cross-sections of the coronal and sagittal views and the overlap test.
// Every outline is owned by the program-wide list AllOutlines; slice records and states only
// point into it. GUI thread; the list is not locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/CurrentDrawSettings.h"
#include "atlas/OutlinePrimitive.h"

class File;
class ObjectState;
struct DiagnosticEntry;

// One record of the outline file as stored (coordinates in template pixels).
struct OutlineRecord {
  int32_t reserved1 = 0, slice = 0, layer = 0, reserved2 = 0, uid = 0, pathNumber = 0, pathStep = 0,
          reserved3 = 0;
  std::string name;
  int32_t kind = 0, drawOrder = 0;
  std::vector<Point2f> points;
  std::vector<Triangle2f> triangles;
};

// Reads one record at the File's position. Every count and length is checked against the bytes
// left; on failure problem says which field and the position is unspecified.
bool ReadOutlineRecord(File& file, OutlineRecord& record, std::string& problem);

// What completing a read outline needs of its body area.
struct OutlineGeometry {
  double scaleX = 1, scaleY = 1, scaleZ = 1;
  double sliceThickness = 1;
  int32_t sliceStart = 0;
  const std::vector<Rgba>* layerColors = nullptr;  // none: the state's colour is left alone
};

struct OverlapResult {
  int32_t uid = 0;
  ObjectState* state = nullptr;
  const DiagnosticEntry* diagnostic = nullptr;
  int32_t relation = 0;  // 0 none, 1 left only, 2 right only, 3 both
  std::string name;
};

// A segment of a cross-section: along the cut axis from low to high, at the outline's centre z.
struct CutSegment {
  float from = 0, to = 0, z = 0;
};

class BezierObject {
 public:
  static constexpr int32_t kFilledArea = 0;
  static constexpr int32_t kOpenLine = 3;

  virtual ~BezierObject() = default;

  // Takes a read record: with two points or more it is scaled into scene units, gets its fill,
  // its structure state (layer, colour, diagnostic link, filed under the state), depth and
  // bounds; with fewer it stays an unshown record.
  void Complete(OutlineRecord record, const OutlineGeometry& geometry);
  void ComputeBounds(int32_t slice_start, double slice_thickness);
  // Drops points, triangles and fill (the structure is drawn by its models from then on).
  void DropGeometry();

  bool HitTest(float x, float y, float zoom2d) const;
  bool NearLine(float x, float y, float tolerance) const;
  bool Contains(float x, float y) const;
  // The cross-section with the cut segment from (x1, y1) to (x2, y2) at the value v (an x for a
  // cut along x, a y for a cut along y); segments are appended to out.
  void CutAlongX(double v, const Point2f& a, const Point2f& b, float midline, bool wireframe,
                 std::vector<CutSegment>& out) const;
  void CutAlongY(double v, const Point2f& a, const Point2f& b, float midline, bool wireframe,
                 std::vector<CutSegment>& out) const;
  static OverlapResult Overlap(const BezierObject& a, const BezierObject& b, float midline);

  // Drawn elements (DrawnElements.cpp). Points and fill from DrawnPoints, repeats dropped; false
  // for fewer than 3 drawn points.
  bool BuildFromDrawnPoints();
  // The fill as polygon data in the slice plane, built once and kept (shared by copies); none
  // without a fill.
  vtkSmartPointer<vtkPolyData> FillPolyData();
  // Every field of the source; the polygon data is shared, not duplicated.
  BezierObject& CopyFrom(const BezierObject& source);

  ObjectState* State = nullptr;
  std::string Name;
  int32_t Uid = 0;
  int32_t Reserved1 = 0;
  int32_t PathNumber = 0, PathStep = 0;
  int32_t Reserved2 = 0;
  int32_t Slice = 0;
  int32_t Layer = 0;
  double Depth = 0;
  double RelativeDepth = 0;
  float MinX = 3.402823466e38f, MaxY = 3.402823466e38f, MaxX = -3.402823466e38f,
        MinY = -3.402823466e38f;
  float Center[3] = {0, 0, 0};
  int32_t Kind = kFilledArea;
  std::vector<OutlinePrimitive> FillPrimitives;
  vtkSmartPointer<vtkPolyData> CachedPolyData;  // drawn elements only
  std::vector<Point2f> DrawnPoints;             // drawn elements only: the stroke as drawn
  std::vector<Point2f> Points;
  std::vector<Triangle2f> Triangles;
  int32_t DrawOrder = 0;

 private:
  void Cut(bool along_x, double v, const Point2f& a, const Point2f& b, float midline,
           bool wireframe, std::vector<CutSegment>& out) const;
};

// The program-wide owner of every outline.
std::vector<BezierObject*>& AllOutlines();
BezierObject* MakeOutline();                 // a new empty outline, added to the list
BezierObject* MakeDrawnOutline();            // the same, for a drawn element
void RemoveOutline(BezierObject*& outline);  // out of the list, deleted, holder cleared
void DeleteAllOutlines();
