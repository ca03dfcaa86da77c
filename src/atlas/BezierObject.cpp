/*
 * Reads stored outline records and turns them into outlines that can be picked, cut and compared.
 * ReadOutlineRecord only checks and copies; Complete then scales the points, links the outline to
 * the state it shares with others of the same Uid, and computes the box and centre. The box and
 * Points must agree, because HitTest, Cut and Overlap reject by the box before they look at the
 * points. Contains is the common inside test behind picking, cross-sections and overlap. Changes
 * to outlines or to the owning list are reported through CountOutlineChange.
 */
#include "atlas/BezierObject.h"

#include <algorithm>
#include <cmath>

#include "atlas/AvoidanceStructures.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/LayerBound.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/OutlineChanges.h"
#include "atlas/StructureColors.h"
#include "core/File.h"
#include "core/StringHelpers.h"

namespace {

bool GetInt32(File& file, int32_t& value) { return file.Get(4, &value) == BufferResult::Success; }

uint32_t BytesLeft(const File& file) { return file.Size() - file.Position(); }

// The first match wins: yellow for an avoidance structure, then the structure's own colour, then
// its layer's colour, and white when the layer is negative or has no entry.
Rgba OutlineColor(int32_t uid, int32_t layer, const std::vector<Rgba>& layer_colors) {
  if (AvoidanceStructures().count(uid) != 0) return {255, 255, 0, 255};
  const auto& colors = StructureColors().byUid;
  if (const auto found = colors.find(uid); found != colors.end()) return found->second.Color;
  if (layer >= 0 && static_cast<std::size_t>(layer) < layer_colors.size())
    return layer_colors[layer];
  return {255, 255, 255, 255};
}

}  // namespace

// Reads in stored order: eight int32 fields, the length-prefixed name, kind, draw order, the two
// counts, then points and triangles. The failure returns use the comma operator, which sets
// problem and yields false in one statement.
bool ReadOutlineRecord(File& file, OutlineRecord& record, std::string& problem) {
  int32_t head[8];
  if (file.Get(sizeof head, head) != BufferResult::Success)
    return problem = "cut short in its header", false;
  record.reserved1 = head[0], record.slice = head[1], record.layer = head[2],
  record.reserved2 = head[3];
  record.uid = head[4], record.pathNumber = head[5], record.pathStep = head[6],
  record.reserved3 = head[7];
  // Only the upper end is refused here; a negative layer is let through and Complete leaves it out
  // of the state's layer.
  if (record.layer > kHighestLayer)
    return problem = "layer " + IntToString(record.layer) + " is above the highest layer " +
                     IntToString(kHighestLayer),
           false;
  uint32_t stored = 0, length = 0;
  if (file.Get(4, &stored) != BufferResult::Success ||
      file.Get(4, &length) != BufferResult::Success)
    return problem = "cut short in its name", false;
  if (stored > kMaxLengthPrefixedBlock || stored > BytesLeft(file))
    return problem = "name of " + UIntToString(stored) + " bytes, " +
                     UIntToString(BytesLeft(file)) + " left",
           false;
  if (length > stored)
    return problem = "name length " + UIntToString(length) + " above its " + UIntToString(stored) +
                     " stored bytes",
           false;
  record.name.resize(stored);
  // The result needs no test, since the stored size was compared with the bytes left above. The
  // full stored size is read and then trimmed, so the position lands on the next field.
  if (stored > 0) file.Get(stored, record.name.data());
  record.name.resize(length);
  int32_t point_count = 0, triangle_count = 0;
  if (!GetInt32(file, record.kind) || !GetInt32(file, record.drawOrder) ||
      !GetInt32(file, point_count) || !GetInt32(file, triangle_count))
    return problem = "cut short before its points", false;
  if (point_count < 0 || triangle_count < 0)
    return problem = "negative count (" + IntToString(point_count) + " points, " +
                     IntToString(triangle_count) + " triangles)",
           false;
  // A point takes 8 bytes (two floats) and a triangle 24 (three points): 4 points and 2 triangles
  // need 32 + 48 = 80. The sum is in 64 bits because two large int32 counts would overflow 32, and
  // it must pass before the vectors are sized from the counts.
  const uint64_t needed =
      static_cast<uint64_t>(point_count) * 8 + static_cast<uint64_t>(triangle_count) * 24;
  if (needed > BytesLeft(file))
    return problem = IntToString(point_count) + " points and " + IntToString(triangle_count) +
                     " triangles need " + Int64ToString(static_cast<int64_t>(needed)) + " bytes, " +
                     UIntToString(BytesLeft(file)) + " left",
           false;
  record.points.resize(static_cast<std::size_t>(point_count));
  record.triangles.resize(static_cast<std::size_t>(triangle_count));
  if (point_count > 0) file.Get(static_cast<uint32_t>(point_count) * 8, record.points.data());
  if (triangle_count > 0)
    file.Get(static_cast<uint32_t>(triangle_count) * 24, record.triangles.data());
  return true;
}

void BezierObject::Complete(OutlineRecord record, const OutlineGeometry& geometry) {
  Reserved1 = record.reserved1;
  Slice = record.slice;
  Layer = record.layer;
  Reserved2 = record.reserved2;
  Uid = record.uid;
  PathNumber = record.pathNumber;
  PathStep = record.pathStep;
  Name = std::move(record.name);
  Kind = record.kind;
  DrawOrder = record.drawOrder;
  Points = std::move(record.points);
  Triangles = std::move(record.triangles);
  CountOutlineChange();
  // State stays null here, and BodyArea uses that to keep such an outline out of the slice
  // records.
  if (Points.size() < 2) return;

  // Template pixels run over 512 per side, so with scaleX 400 the pixel x 256 lands at 200 in
  // scene units.
  const float sx = static_cast<float>(geometry.scaleX / 512);
  const float sy = static_cast<float>(geometry.scaleY / 512);
  auto scale = [&](Point2f& p) {
    p.x = static_cast<float>(static_cast<double>(p.x) * sx);
    p.y = static_cast<float>(static_cast<double>(p.y) * sy);
  };
  for (Point2f& p : Points) scale(p);
  for (Triangle2f& triangle : Triangles)
    for (Point2f& p : triangle) scale(p);
  // Must follow the scaling, because the fill is made from the triangles as they are now.
  FillPrimitives.push_back(TrianglesToPrimitive(Triangles));

  State = ObjectStateRegistry::GetOrCreate(Uid);
  // A negative outline layer counts as no layer.
  if (Layer >= 0) State->Layer = State->Layer == -1 ? Layer : std::min(State->Layer, Layer);
  if (geometry.layerColors != nullptr) {
    State->Color = OutlineColor(Uid, Layer, *geometry.layerColors);
    State->DefaultColor = State->Color;
  }
  State->DiagnosticInfo = FindDiagnosticEntry(Uid);
  // The state keeps a plain pointer to this outline, so it has to forget it before the outline is
  // deleted, as BodyArea::CleanUp does.
  State->AddOutline(this);
  // Depth is counted from slice 0, while Center[2] is counted from the area's first slice: with
  // thickness 3, start 10 and slice 40, Depth is 120 and Center[2] is 90.
  Depth = geometry.sliceThickness * Slice;
  RelativeDepth = Depth / geometry.scaleZ;
  ComputeBounds(geometry.sliceStart, geometry.sliceThickness);
}

void BezierObject::ComputeBounds(int32_t slice_start, double slice_thickness) {
  if (Points.empty()) return;
  MinX = MaxX = Points[0].x;
  MinY = MaxY = Points[0].y;
  for (std::size_t i = 1; i < Points.size(); ++i) {
    const Point2f& p = Points[i];
    // The else is enough because both limits start at the first point: a value below the minimum
    // cannot also be above the maximum.
    if (p.x < MinX)
      MinX = p.x;
    else if (p.x > MaxX)
      MaxX = p.x;
    if (p.y > MaxY)
      MaxY = p.y;
    else if (p.y < MinY)
      MinY = p.y;
  }
  Center[0] = (MaxX + MinX) / 2;
  Center[1] = (MinY + MaxY) / 2;
  // In double: a slice number read from a damaged file may sit at the int32 limits.
  Center[2] = static_cast<float>((static_cast<double>(Slice) - slice_start) * slice_thickness);
  CountOutlineChange();
}

// The box, centre and State stay as they were. Without points, Contains and NearLine return false
// and Cut adds nothing.
void BezierObject::DropGeometry() {
  Points.clear();
  Triangles.clear();
  FillPrimitives.clear();
  CountOutlineChange();
}

bool BezierObject::HitTest(float x, float y, float zoom2d) const {
  // An open line has no inside, so its distance is tested instead. Dividing by the zoom keeps the
  // reach constant on screen: 3 units at zoom 1, 1.5 at zoom 2. The box is not consulted, since a
  // hit may lie just outside it.
  if (Kind == kOpenLine) return NearLine(x, y, 3 / zoom2d);
  return x >= MinX && x <= MaxX && y >= MinY && y <= MaxY && Contains(x, y);
}

// Tests a circle around each point and a band along each segment between neighbours. The last
// point is not joined to the first, so the line stays open.
bool BezierObject::NearLine(float x, float y, float tolerance) const {
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const double px = Points[i].x, py = Points[i].y;
    if (std::hypot(x - px, y - py) < tolerance) return true;
    if (i == 0) continue;
    const double ax = Points[i - 1].x, ay = Points[i - 1].y;
    const double dx = px - ax, dy = py - ay;
    const double length2 = dx * dx + dy * dy;
    // Two equal points span no segment, and dividing by the length would fail; the circle test has
    // already covered the place.
    if (length2 == 0) continue;
    // t is the position of the foot of the perpendicular along the segment, 0 at its start and 1
    // at its end. Beyond either end only the circles count.
    const double t = ((x - ax) * dx + (y - ay) * dy) / length2;
    if (t < 0 || t > 1) continue;
    // The cross product over the length is the distance to the line. For the segment (0,0) to
    // (4,0) and the point (2,1), t is 0.5 and the distance is 4 / 4 = 1.
    if (std::fabs((x - ax) * dy - (y - ay) * dx) / std::sqrt(length2) < tolerance) return true;
  }
  return false;
}

// Even-odd rule: counts the edges crossed by a ray from the point towards larger x, and an odd
// number means inside. Starting with the last point as previous adds the closing edge.
bool BezierObject::Contains(float x, float y) const {
  if (Points.size() < 3) return false;
  bool inside = false;
  Point2f previous = Points.back();
  for (const Point2f& current : Points) {
    const float x1 = previous.x, y1 = previous.y, x2 = current.x, y2 = current.y;
    previous = current;
    // The y range leaves out the lower end and includes the upper, so a ray through a vertex
    // shared by a rising pair of edges counts one of them, not both. In a square from 0 to 10, the
    // point (5,5) crosses the edge at x 10 but not the one at x 0, so it is inside.
    if (y > std::min(y1, y2) && y <= std::max(y1, y2) && x <= std::max(x1, x2) && y1 != y2 &&
        (x1 == x2 || x <= (x2 - x1) * (y - y1) / (y2 - y1) + x1))
      inside = !inside;
  }
  return inside;
}

void BezierObject::CutAlongX(double v, const Point2f& a, const Point2f& b, float midline,
                             bool wireframe, std::vector<CutSegment>& out) const {
  Cut(true, v, a, b, midline, wireframe, out);
}

void BezierObject::CutAlongY(double v, const Point2f& a, const Point2f& b, float midline,
                             bool wireframe, std::vector<CutSegment>& out) const {
  Cut(false, v, a, b, midline, wireframe, out);
}

// Collects the points where the closed outline crosses the cut segment, sorts them along it, and
// emits the stretches between neighbours that lie inside. Without a State the outline counts as
// neither shown nor highlighted, so it yields nothing.
void BezierObject::Cut(bool along_x, double v, const Point2f& a, const Point2f& b, float midline,
                       bool wireframe, std::vector<CutSegment>& out) const {
  const double low = along_x ? MinX : MinY, high = along_x ? MaxX : MaxY;
  if (v < low || v > high || Points.size() < 2) return;
  const bool highlighted = State != nullptr && State->Highlighted;
  const bool left = State != nullptr && State->ShowLeft,
             right = State != nullptr && State->ShowRight;
  if (!left && !right && !highlighted && wireframe && Layer != 0) return;
  // The scratch list grows as needed: an outline may cross a cut any number of times.
  std::vector<Point2f> crossings;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const Point2f& p = Points[i];
    const Point2f& q = Points[(i + 1) % Points.size()];
    if (along_x ? p.x == q.x : p.y == q.y) continue;  // parallel to the cut
    // The edge's first point decides its side. A point exactly on the midline needs both sides
    // shown; highlighting overrides the hidden sides.
    if (!highlighted && ((p.x <= midline && !left) || (p.x >= midline && !right))) continue;
    const double ex = q.x - p.x, ey = q.y - p.y, cx = b.x - a.x, cy = b.y - a.y;
    // Solves p + s * e = a + t * c with cross products. For the edge (0,0) to (10,0) and the cut
    // (4,-5) to (4,5), the denominator is 100, s is 0.4 and t is 0.5, so they meet at (4,0).
    const double denominator = ex * cy - ey * cx;
    if (denominator == 0) continue;
    const double s = ((a.x - p.x) * cy - (a.y - p.y) * cx) / denominator;
    const double t = ((a.x - p.x) * ey - (a.y - p.y) * ex) / denominator;
    // Both ends are included, so a cut through a vertex can record that point for both of its
    // edges.
    if (s < 0 || s > 1 || t < 0 || t > 1) continue;
    crossings.push_back({static_cast<float>(p.x + s * ex), static_cast<float>(p.y + s * ey)});
  }
  // At a fixed y the x gives the order along the cut; at a fixed x the equal x values leave it to
  // y.
  std::sort(crossings.begin(), crossings.end(), [](const Point2f& l, const Point2f& r) {
    return static_cast<double>(l.x) != r.x ? l.x < r.x : static_cast<double>(l.y) < r.y;
  });
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    const Point2f& p = crossings[i];
    const Point2f& q = crossings[(i + 1) % crossings.size()];
    // The midpoint decides, not odd or even position, so a doubled crossing does not shift the
    // pairing. Crossings of a U shape at 0, 10, 20 and 30 have midpoints 5 and 25 inside, and 15
    // in the gap.
    if (!Contains((p.x + q.x) / 2, (p.y + q.y) / 2)) continue;
    const float u = along_x ? p.y : p.x, w = along_x ? q.y : q.x;
    out.push_back({std::min(u, w), std::max(u, w), Center[2]});
  }
}

OverlapResult BezierObject::Overlap(const BezierObject& a, const BezierObject& b, float midline) {
  OverlapResult result;
  result.uid = a.Uid;
  result.state = a.State;
  result.diagnostic = a.State != nullptr ? a.State->DiagnosticInfo : nullptr;
  result.name = result.diagnostic != nullptr ? result.diagnostic->Name : a.Name;
  const bool boxes_meet =
      a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
  if (!boxes_meet) return result;
  bool left = false, right = false;
  auto classify = [&](const BezierObject& inner, const BezierObject& outer) {
    for (const Point2f& p : inner.Points) {
      if (left && right) return;
      if (!outer.Contains(p.x, p.y)) continue;
      // A point exactly on the midline counts for neither side.
      if (p.x < midline) left = true;
      if (p.x > midline) right = true;
    }
  };
  // Both directions are needed: when a encloses b, no point of a lies in b, yet the points of b
  // lie in a.
  classify(b, a);
  classify(a, b);
  result.relation = (left ? 1 : 0) | (right ? 2 : 0);
  return result;
}

std::vector<BezierObject*>& AllOutlines() {
  static std::vector<BezierObject*> list;
  return list;
}

BezierObject* MakeOutline() {
  AllOutlines().push_back(new BezierObject);
  CountOutlineChange();
  return AllOutlines().back();
}

// Slice records and the State are not told here, so their pointers must be dropped separately. The
// holder must not be an element of AllOutlines itself, because the erase shifts or ends those
// elements.
void RemoveOutline(BezierObject*& outline) {
  std::vector<BezierObject*>& list = AllOutlines();
  list.erase(std::remove(list.begin(), list.end(), outline), list.end());
  delete outline;
  outline = nullptr;
  CountOutlineChange();
}

// Pointers to outlines held by states, slice records or a BodyArea dangle after this, so they have
// to be dropped as well.
void DeleteAllOutlines() {
  for (BezierObject* outline : AllOutlines()) delete outline;
  AllOutlines().clear();
  CountOutlineChange();
}
