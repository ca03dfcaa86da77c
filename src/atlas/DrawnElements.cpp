/*
 * Turns a finished area stroke into a filled outline on its slice and finds the structures that
 * outline covers. FinalizeDrawnElement builds the outline, swaps it in, copies it to the
 * neighbours if asked and then raises the signal. CollectDrawnRegions later goes through the
 * slices, and CollectRegions joins a 2D overlap test with a 3D test of the extruded fill. The 3D
 * test goes through an installed function, normally FindCrossedStructures, and is left out while
 * none is set. The model list comes from the shared ObjectStateRegistry and is read under its
 * lock.
 */
#include "atlas/DrawnElements.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include <vtkLinearExtrusionFilter.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/OutlineChanges.h"
#include "atlas/TriangulateOutline.h"
#include "core/LazyLock.h"
#include "core/Log.h"

namespace {

// Made on first use, so a finder can be installed at any point of start-up. It is empty until
// then, and CollectRegions tests for that before the call.
CrossedStructureFinder& Finder() {
  static CrossedStructureFinder finder;
  return finder;
}

// The element's place on its own slice: number, depth, centre z and the slice's own state.
void PlaceOnSlice(BezierObject& element, SliceRecord& record, const BodyArea& area) {
  // With a thickness of 5 and a SliceStart of 1, slice 10 gets depth 50 and centre z 45: depth
  // counts from slice 0, the centre from the first slice.
  element.Slice = record.SliceNumber;
  element.Depth = static_cast<float>(record.SliceNumber) * area.SliceThickness;
  element.RelativeDepth = element.Depth / area.ScaleZ;
  element.Center[2] =
      static_cast<float>((static_cast<double>(element.Slice) - area.SliceStart) * area.SliceThickness);
  // The element points at state held inside the record, so it must not be used after the record is
  // gone.
  element.State = &record.DrawnAreaState;
  element.Layer = 999;
  record.DrawnAreaState.Layer = 999;
  SetObjectVisibility(&record.DrawnAreaState, true, true, true, true);
}

// Lets CollectRegions skip building the slab when no structure has a model.
bool AnyModels() {
  ScopedLock hold(ObjectStateRegistry::Lock());
  return !ObjectStateRegistry::ModelStates().empty();
}

}  // namespace

boost::signals2::signal<void()>& DrawnElementFinished() {
  static boost::signals2::signal<void()> signal;
  return signal;
}

void SetCrossedStructureFinder(CrossedStructureFinder finder) { Finder() = std::move(finder); }

namespace {
// How far a segment is extended each way to test whether it lies inside a closed model.
constexpr double kFarAway = 1000000;

// The points lie in this order along one line. They are worked out once per cell and reused for
// every structure.
struct CrossingSegment {
  glm::dvec3 far_a, a, middle, b, far_b;
};

// Boxes that only touch count as meeting. The box is in VTK's order: low and high x, then y, then
// z. A model of another type than ComplexObject never meets it.
bool ModelBoxMeets(const RenderObject& model, const double box[6]) {
  const auto* mesh = dynamic_cast<const ComplexObject*>(&model);
  if (mesh == nullptr) return false;
  const glm::dvec3 low = mesh->BoundsMin(), high = mesh->BoundsMax();
  return low.x <= box[1] && box[0] <= high.x && low.y <= box[3] && box[2] <= high.y &&
         low.z <= box[5] && box[4] <= high.z;
}

// Sides 1 (left), 2 (right) or 3 of the segments crossing the state's models; 0 for none.
int32_t CrossedSides(const ObjectState& state, const std::vector<CrossingSegment>& segments,
                     float midline) {
  int32_t sides = 0;
  for (const CrossingSegment& s : segments) {
    // The second test is for a segment wholly inside a closed model, which meets no surface
    // between a and b.
    if (!state.SegmentHitsModel(s.a, s.b) && !state.LineCrossesInside(s.far_a, s.a, s.b, s.far_b))
      continue;
    // With the midline at 256, a middle at 200 sets 1, one at 300 sets 2 and one at exactly 256
    // sets both.
    if (s.middle.x <= midline) sides |= 1;
    if (s.middle.x >= midline) sides |= 2;
    // Both sides are known, so further segments cannot change the result.
    if (sides == 3) break;
  }
  return sides;
}
}  // namespace

void FindCrossedStructures(vtkPolyData* data, float midline, std::vector<CrossedStructure>& out) {
  // The lock is held only while the list of pointers is copied; the long search below runs without
  // it.
  std::vector<ObjectState*> states;
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    states = ObjectStateRegistry::ModelStates();
  }
  if (states.empty() || data == nullptr) return;
  // An inside-out box meets no model, so data without points finds nothing.
  double box[6] = {1e299, -1e299, 1e299, -1e299, 1e299, -1e299};
  if (data->GetNumberOfPoints() > 0) data->GetBounds(box);
  std::vector<CrossingSegment> segments;
  segments.reserve(1500);
  for (vtkIdType cell = 0; cell < data->GetNumberOfCells(); ++cell) {
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    data->GetCellPoints(cell, count, ids);
    if (count < 2) continue;
    glm::dvec3 a, b;
    // GetPoint writes three doubles in a row, which fill x, y and z of the vector.
    data->GetPoint(ids[0], &a.x);
    data->GetPoint(ids[1], &b.x);
    if (a == b) continue;  // no direction to extend it along
    const glm::dvec3 along = glm::normalize(b - a);
    segments.push_back({a - kFarAway * along, a, (a + b) / 2.0, b, b + kFarAway * along});
  }
  for (ObjectState* state : states) {
    // Past this test at least one source of a name exists, so NameEntry can be used below when
    // DiagnosticInfo is null.
    if (state->DiagnosticInfo == nullptr && state->NameEntry == nullptr) continue;
    // The box test is cheap and spares most distant structures the test of every segment.
    const bool near = std::any_of(state->Models.begin(), state->Models.end(),
                                  [&](const std::shared_ptr<RenderObject>& model) {
                                    return model && ModelBoxMeets(*model, box);
                                  });
    if (!near) continue;
    const int32_t sides = CrossedSides(*state, segments, midline);
    if (sides == 0) continue;
    const std::string name =
        state->DiagnosticInfo != nullptr ? state->DiagnosticInfo->Name : state->NameEntry->Name;
    out.push_back({state->Uid, state, state->DiagnosticInfo, sides, name});
  }
}

BezierObject* MakeDrawnOutline() { return MakeOutline(); }

// Returns false before changing anything when there are fewer than 3 drawn points. Points is
// appended to and existing FillPrimitives are kept, so this is meant for an outline fresh from
// MakeDrawnOutline.
bool BezierObject::BuildFromDrawnPoints() {
  if (DrawnPoints.size() < 3) return false;
  CountOutlineChange();
  // Repeats are dropped; a first point at (0, 0) is a point like any other.
  for (const Point2f& p : DrawnPoints)
    if (Points.empty() || Points.back().x != p.x || Points.back().y != p.y) Points.push_back(p);
  if (!Points.empty() && FillPrimitives.empty()) {
    FillPrimitives = TriangulateOutline(Points, false);
    for (const OutlinePrimitive& primitive : FillPrimitives)
      if (HasInvalidPoint(primitive)) {
        // The assignment replaces the list this loop is walking, so the break must follow at once.
        FillPrimitives = TriangulateOutline(Points, true);
        break;
      }
  }
  return true;
}

// Built on the first call and kept; later changes to FillPrimitives do not reach it here. The
// result is null when the primitives hold no points, so callers must test it.
vtkSmartPointer<vtkPolyData> BezierObject::FillPolyData() {
  if (CachedPolyData) return CachedPolyData;
  int32_t size = 0;
  for (const OutlinePrimitive& primitive : FillPrimitives) size += PrimitiveSize(primitive);
  if (size > 0) CachedPolyData = PrimitivesToPolyData(FillPrimitives);
  return CachedPolyData;
}

// The assignment also takes over the source's slice values and its State pointer; a copy for
// another slice needs PlaceOnSlice afterwards.
BezierObject& BezierObject::CopyFrom(const BezierObject& source) {
  *this = source;
  CountOutlineChange();
  return *this;
}

void FinalizeDrawnElement(SliceRecord& record) {
  if (!record.AreaStrokes) return Log("NewElement == NULL");
  if (record.Owner == nullptr) return Log("Parent == NULL");
  BodyArea& area = *record.Owner;
  LogBegin("FinalizeDrawnElement");
  BezierObject* made = MakeDrawnOutline();
  // The points are copied out here, before NewDrawMode replaces the strokes they come from.
  made->DrawnPoints = record.AreaStrokes->CurrentPiecePoints();
  // A click, or a stroke too short to enclose anything, would wipe the region the user drew
  // before: it is dropped and the slice keeps its region.
  if (!made->BuildFromDrawnPoints()) {
    RemoveOutline(made);
    record.NewDrawMode();
    LogEnd("FinalizeDrawnElement");
    return;
  }
  // The old element is removed only now that the new one is known to be usable.
  if (record.DrawnArea != nullptr) RemoveOutline(record.DrawnArea);
  record.DrawnArea = made;
  BezierObject& element = *made;
  element.Name = "New Object";
  element.Uid = 0;
  PlaceOnSlice(element, record, area);
  element.ComputeBounds(area.SliceStart, area.SliceThickness);
  record.NewDrawMode();
  const std::shared_ptr<CurrentDrawSettings>& settings = area.Settings();
  if (!element.Points.empty() && settings && settings->PropagateDrawnElements)
    CopyDrawnElementToNeighbours(area, record, element);
  LogEnd("FinalizeDrawnElement");
  // The first call fetches the signal and the second raises it. It comes last, so handlers find
  // the element and its copies in place.
  DrawnElementFinished()();
}

void CopyDrawnElementToNeighbours(BodyArea& area, SliceRecord& record,
                                  const BezierObject& element) {
  const int32_t i = area.SlicePosition(record.SliceNumber);
  if (i == -1) return;
  for (const int32_t j : {i - 1, i + 1}) {
    // The first and last slices have one neighbour: position 0 gives -1 and 1, and -1 is skipped.
    if (j < 0 || j >= static_cast<int32_t>(area.SliceRecords.size())) continue;
    SliceRecord& target = *area.SliceRecords[static_cast<size_t>(j)];
    if (target.DrawnArea != nullptr) RemoveOutline(target.DrawnArea);
    target.DrawnArea = MakeDrawnOutline();
    target.DrawnArea->CopyFrom(element);
    // The copy will use the target's own state, so the colours have to be carried over separately.
    target.DrawnAreaState.Color = record.DrawnAreaState.Color;
    target.DrawnAreaState.DefaultColor = record.DrawnAreaState.DefaultColor;
    // Must follow CopyFrom, which left the source slice's number, depth and state in the copy.
    PlaceOnSlice(*target.DrawnArea, target, area);
  }
}

// Nothing is merged: a structure found by an outline, by a link and by its model is appended each
// time.
void CollectRegions(SliceRecord& record, std::vector<CrossedStructure>& out) {
  if (record.DrawnArea == nullptr || record.Owner == nullptr) return;
  BezierObject& drawn = *record.DrawnArea;
  const BodyArea& area = *record.Owner;
  // Used for the 2D overlap only; the 3D finder is given the area's Midline.
  const float midline = static_cast<float>(area.ScaleX / 2);
  for (const BezierObject* outline : record.Outlines) {
    const OverlapResult overlap = BezierObject::Overlap(*outline, drawn, midline);
    if (overlap.relation == 0) continue;
    if (overlap.diagnostic != nullptr && overlap.diagnostic->FirstLinks != nullptr)
      for (const int32_t uid : overlap.diagnostic->FirstLinks->Uids) {
        // Linked structures take the relation of the outline that led to them. One with neither
        // source of a name is still listed, with an empty name.
        ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
        std::string name;
        if (state->DiagnosticInfo != nullptr)
          name = state->DiagnosticInfo->Name;
        else if (state->NameEntry != nullptr)
          name = state->NameEntry->Name;
        out.push_back({uid, state, state->DiagnosticInfo, overlap.relation, name});
      }
    out.push_back({overlap.uid, overlap.state, overlap.diagnostic, overlap.relation, overlap.name});
  }

  const vtkSmartPointer<vtkPolyData> fill = drawn.FillPolyData();
  // The tests run before the filters are built, and a fill of two points or fewer encloses no
  // area.
  if (!fill || fill->GetNumberOfPoints() <= 2 || !Finder() || !AnyModels()) return;
  // The slab: the fill extruded through the slice's thickness around the element's centre z.
  auto extrusion = vtkSmartPointer<vtkLinearExtrusionFilter>::New();
  extrusion->SetInputData(fill);
  extrusion->SetExtrusionTypeToNormalExtrusion();
  extrusion->SetVector(0, 0, 1);
  extrusion->SetScaleFactor(area.SliceThickness);
  extrusion->Update();
  auto move = vtkSmartPointer<vtkTransform>::New();
  // With a thickness of 5 and a centre z of 45 the shift is 42.5, so a fill at z = 0 becomes a
  // slab from 42.5 to 47.5.
  move->Translate(0, 0, drawn.Center[2] - area.SliceThickness * 0.5);
  auto moved = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  moved->SetInputConnection(extrusion->GetOutputPort());
  moved->SetTransform(move);
  // VTK filters run on request, so without this update the output passed on would still be empty.
  moved->Update();
  Finder()(moved->GetOutput(), area.Midline, out);
}

// The reference is to one shared list that the next call empties; copy it to keep a result.
std::vector<CrossedStructure>& CollectDrawnRegions(BodyArea& area) {
  static std::vector<CrossedStructure> regions;
  regions.clear();
  regions.reserve(8192);
  for (auto& record : area.SliceRecords) CollectRegions(*record, regions);
  return regions;
}

// The indices are positions in SliceRecords, not slice numbers.
void ListSlicesWithDrawnAreas(BodyArea& area, std::vector<int32_t>& indices) {
  indices.clear();
  for (size_t i = 0; i < area.SliceRecords.size(); ++i) {
    const BezierObject* drawn = area.SliceRecords[i]->DrawnArea;
    if (drawn != nullptr && drawn->Points.size() >= 3) indices.push_back(static_cast<int32_t>(i));
  }
}

void ClearDrawnAreas(BodyArea& area) {
  for (auto& record : area.SliceRecords)
    if (record->DrawnArea != nullptr) RemoveOutline(record->DrawnArea);
}

void SetDrawnAreaColor(BodyArea& area, const Rgba& color) {
  for (auto& record : area.SliceRecords) {
    record->DrawnAreaState.Color = color;
    // Points store their own colour, so this affects only points added from now on.
    if (record->AreaStrokes) record->AreaStrokes->Color = color;
    if (record->DrawnArea != nullptr && record->DrawnArea->State != nullptr) {
      record->DrawnArea->State->Color = color;
      record->DrawnArea->State->DefaultColor = color;
    }
  }
}
