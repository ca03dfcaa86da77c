#include "atlasgen/ChestAtlas.h"

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkFeatureEdges.h>
#include <vtkFloatArray.h>
#include <vtkFlyingEdges2D.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>
#include <vtkQuadricDecimation.h>
#include <vtkStripper.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ElementWriter.h"
#include "atlasgen/InfoTableWriter.h"
#include "atlasgen/LogicTableWriter.h"
#include "core/ProgramSettings.h"
#include "phantoms/ChestPhantom.h"

namespace atlasgen {
namespace {

using Rgb = std::array<int, 3>;
using Point2 = std::array<float, 2>;

// What of the phantom a structure is made of: one organ as the scan shows it, that organ with the
// unnamed fillers painted right after it (a chamber, marrow), only those fillers, or everything.
enum class Take { Organ, OrganAndFillers, FillersOnly, Body };

enum Layer : int32_t { kBodyLayer = 1, kBoneLayer = 2, kOrganLayer = 3, kSmallLayer = 4 };

struct ChestStructure {
  const char* name;
  const char* phantomOrgan;
  Take take;
  int32_t layer;
  Rgb color;
  std::vector<std::string> synonyms;
  const char* finding;  // the diagnostic entry, or null
  int32_t findingGroup;
};

// In UID order from kFirstStructureUid. Colours as a radiologist expects them: lungs pale blue,
// heart red, aorta bright red, bone ivory, airways light grey, the nodule yellow.
const std::vector<ChestStructure>& Structures() {
  static const std::vector<ChestStructure> structures = {
      {"Body outline", "", Take::Body, kBodyLayer, {230, 180, 150}, {"Skin", "Body surface"}, nullptr, 0},
      {"Right lung", "Right lung", Take::Organ, kOrganLayer, {150, 200, 255}, {"Pulmo dexter"},
       "Right lung: clear apart from the nodule", 1},
      {"Left lung", "Left lung", Take::Organ, kOrganLayer, {150, 200, 255}, {"Pulmo sinister"},
       "Left lung: clear", 1},
      {"Pulmonary nodule", "Pulmonary nodule", Take::Organ, kSmallLayer, {255, 230, 0},
       {"Lung nodule", "Coin lesion"}, "Solid nodule of 20 mm in the right upper lobe", 1},
      {"Trachea", "Trachea", Take::Organ, kSmallLayer, {210, 210, 210}, {"Windpipe"},
       "Central airways patent", 1},
      {"Right main bronchus", "Right main bronchus", Take::Organ, kSmallLayer, {210, 210, 210},
       {"Right principal bronchus"}, nullptr, 0},
      {"Left main bronchus", "Left main bronchus", Take::Organ, kSmallLayer, {210, 210, 210},
       {"Left principal bronchus"}, nullptr, 0},
      {"Heart", "Heart", Take::OrganAndFillers, kOrganLayer, {200, 30, 40}, {"Cor"},
       "Heart of normal size", 2},
      {"Heart chamber", "Heart", Take::FillersOnly, kSmallLayer, {150, 0, 40}, {"Cardiac chamber", "Ventricle"},
       nullptr, 0},
      {"Aorta", "Aorta", Take::Organ, kSmallLayer, {255, 0, 0}, {"Thoracic aorta", "Aortic arch"},
       "Thoracic aorta of normal calibre", 2},
      {"Pulmonary vessels", "Pulmonary vessels", Take::Organ, kSmallLayer, {190, 90, 210},
       {"Lung vessels", "Hilar vessels"}, nullptr, 0},
      {"Oesophagus", "Oesophagus", Take::Organ, kSmallLayer, {235, 150, 110}, {"Esophagus", "Gullet"},
       nullptr, 0},
      {"Thoracic spine", "Spine", Take::OrganAndFillers, kBoneLayer, {255, 250, 220},
       {"Vertebrae", "Vertebral column", "Spine"}, "No destructive bone lesion", 3},
      {"Ribs", "Ribs", Take::Organ, kBoneLayer, {240, 230, 190}, {"Costae"}, nullptr, 0},
      {"Sternum", "Sternum", Take::Organ, kBoneLayer, {240, 230, 190}, {"Breastbone"}, nullptr, 0},
  };
  return structures;
}

// The reference outlines that the alignment tool lays over the scan: what best shows where a
// chest lies and how large it is, the body's contour and both lungs' on every slice, filled (the
// tool draws them filled). Lungs first: a slice's first reference outline ends on top.
constexpr int32_t kReferenceUid = 5004664;
constexpr const char* kReferenceName = "Body and lung contours";
constexpr std::array<const char*, 3> kReferenceTraces = {"Right lung", "Left lung", "Body outline"};
// A green that no organ has and that stands out over the scan's greys.
constexpr Rgb kReferenceColor = {40, 255, 120};

// The structure's place in kReferenceTraces, or -1.
int ReferenceTraceIndex(const char* name) {
  for (std::size_t i = 0; i < kReferenceTraces.size(); ++i)
    if (std::string(kReferenceTraces[i]) == name) return static_cast<int>(i);
  return -1;
}

int32_t UidOf(const std::string& name) {
  const auto& all = Structures();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (name == all[i].name) return kFirstStructureUid + static_cast<int32_t>(i);
  return 0;
}

using ShownCovers = std::vector<phantoms::ChestPhantom::ShownCover>;

// A structure's cover of each pixel of one slice, from every organ's shown cover: 0 outside the
// box. Kept from slice to slice, so only the last box is cleared.
struct StructureSlice {
  std::vector<float> cover;
  int32_t size = 0, x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

void StructureCover(const phantoms::ChestPhantom& chest, const ChestStructure& structure, const ShownCovers& organs,
                    int32_t size, StructureSlice& out) {
  if (out.size != size) {
    out.cover.assign(static_cast<std::size_t>(size) * size, 0.0f);
    out.size = size;
  } else {
    for (int32_t row = out.y0; row <= out.y1; ++row)
      std::fill_n(out.cover.data() + static_cast<std::size_t>(row) * size + out.x0, out.x1 - out.x0 + 1, 0.0f);
  }
  out.x0 = out.y0 = size, out.x1 = out.y1 = -1;
  const auto add = [&](std::size_t organ) {
    const phantoms::ChestPhantom::ShownCover& shown = organs[organ];
    if (shown.x1 < shown.x0) return;
    out.x0 = std::min(out.x0, shown.x0), out.x1 = std::max(out.x1, shown.x1);
    out.y0 = std::min(out.y0, shown.y0), out.y1 = std::max(out.y1, shown.y1);
    for (int32_t row = shown.y0; row <= shown.y1; ++row) {
      const std::size_t at = static_cast<std::size_t>(row) * size;
      for (int32_t column = shown.x0; column <= shown.x1; ++column) out.cover[at + column] += shown.cover[at + column];
    }
  };
  if (structure.take == Take::Body) {
    for (std::size_t organ = 0; organ < organs.size(); ++organ) add(organ);
    return;
  }
  const std::size_t first = static_cast<std::size_t>(chest.OrganIndex(structure.phantomOrgan));
  if (structure.take != Take::FillersOnly) add(first);
  if (structure.take != Take::Organ)
    for (std::size_t filler = first + 1; filler < organs.size() && chest.Organs()[filler].name.empty(); ++filler)
      add(filler);
}

// Runs work(index, state) for every index below count on a few threads, each thread with a
// State of its own (slice buffers): slices and models are independent, and making them one by one
// took most of the demo data's making.
template <typename State, typename Work>
void InParallel(int32_t count, Work work) {
  // VTK makes its list of object factories on first use without a lock: threads that raced to
  // make it leaked one list. Made here first, the threads only read it.
  vtkObjectFactory::GetRegisteredFactories();
  std::atomic<int32_t> next{0};
  const auto run = [&] {
    State state;
    for (int32_t index = next++; index < count; index = next++) work(index, state);
  };
  std::vector<std::thread> threads;
  const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
  for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(run);
  run();
  for (std::thread& thread : threads) thread.join();
}

// What tracing a slice needs of its own.
struct SliceBuffers {
  ShownCovers organs;
  StructureSlice cover;
};

// Douglas-Peucker on an open run of points: keeps the points that leave the chord by more than
// `tolerance`.
void Simplify(const std::vector<Point2>& points, std::size_t first, std::size_t last, double tolerance,
              std::vector<Point2>& kept) {
  double worst = 0;
  std::size_t at = first;
  const double dx = points[last][0] - points[first][0], dy = points[last][1] - points[first][1];
  const double length = std::max(1e-9, std::hypot(dx, dy));
  for (std::size_t i = first + 1; i < last; ++i) {
    const double d = std::abs((points[i][0] - points[first][0]) * dy - (points[i][1] - points[first][1]) * dx) / length;
    if (d > worst) worst = d, at = i;
  }
  if (worst > tolerance) {
    Simplify(points, first, at, tolerance, kept);
    Simplify(points, at, last, tolerance, kept);
  } else {
    kept.push_back(points[last]);
  }
}

// The closed loops where the cover crosses one half, in template pixels (pixel (c, r) of the CT
// is the template square from (c, r) to (c + 1, r + 1)); loops shorter than a few pixels (specks
// where a structure grazes the slice) are left out.
std::vector<std::vector<Point2>> TraceLoops(const StructureSlice& slice) {
  // The box and a pixel around it, so that loops touching the box close.
  const int32_t x0 = std::max(0, slice.x0 - 1), x1 = std::min(slice.size - 1, slice.x1 + 1);
  const int32_t y0 = std::max(0, slice.y0 - 1), y1 = std::min(slice.size - 1, slice.y1 + 1);
  if (x1 <= x0 || y1 <= y0) return {};
  const int32_t width = x1 - x0 + 1, height = y1 - y0 + 1;
  vtkNew<vtkFloatArray> values;
  values->SetNumberOfValues(static_cast<vtkIdType>(width) * height);
  bool inside = false;
  for (int32_t row = 0; row < height; ++row) {
    const float* line = slice.cover.data() + static_cast<std::size_t>(y0 + row) * slice.size + x0;
    float* to = values->GetPointer(static_cast<vtkIdType>(row) * width);
    std::copy(line, line + width, to);
    inside = inside || std::any_of(line, line + width, [](float v) { return v > 0.5f; });
  }
  if (!inside) return {};
  vtkNew<vtkImageData> image;
  image->SetDimensions(width, height, 1);
  image->SetOrigin(x0 + 0.5, y0 + 0.5, 0);
  image->SetSpacing(1, 1, 1);
  image->GetPointData()->SetScalars(values);
  vtkNew<vtkFlyingEdges2D> contour;
  contour->SetInputData(image);
  contour->SetValue(0, 0.5);
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(contour->GetOutputPort());
  stripper->JoinContiguousSegmentsOn();
  stripper->Update();
  vtkPolyData* lines = stripper->GetOutput();
  std::vector<std::vector<Point2>> loops;
  vtkNew<vtkIdList> ids;
  lines->GetLines()->InitTraversal();
  while (lines->GetLines()->GetNextCell(ids)) {
    std::vector<Point2> points;
    for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) {
      double p[3];
      lines->GetPoint(ids->GetId(i), p);
      points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
    }
    if (points.size() < 4) continue;
    double perimeter = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      perimeter += std::hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]);
    if (perimeter < 8) continue;
    // A closed strip repeats its first point at the end (the record closes the loop itself): it
    // is simplified in two halves, split at the point farthest from the first.
    std::size_t far = 0;
    double farthest = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double d = std::hypot(points[i][0] - points[0][0], points[i][1] - points[0][1]);
      if (d > farthest) farthest = d, far = i;
    }
    std::vector<Point2> kept = {points.front()};
    if (far > 0) Simplify(points, 0, far, 0.2, kept);
    if (far + 1 < points.size()) Simplify(points, far, points.size() - 1, 0.2, kept);
    if (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
    if (kept.size() >= 3) loops.push_back(std::move(kept));
  }
  return loops;
}

// The fill of one traced loop, as the outline record keeps it: triangles of three corners in
// template pixels (an ear-cut of the simple polygon the tracing gives). Empty when it cannot be
// cut.
std::vector<std::array<float, 6>> FillTriangles(const std::vector<Point2>& loop) {
  vtkNew<vtkPolygon> polygon;
  const auto count = static_cast<vtkIdType>(loop.size());
  polygon->GetPoints()->SetNumberOfPoints(count);
  polygon->GetPointIds()->SetNumberOfIds(count);
  for (vtkIdType i = 0; i < count; ++i) {
    polygon->GetPoints()->SetPoint(i, loop[static_cast<std::size_t>(i)][0],
                                   loop[static_cast<std::size_t>(i)][1], 0);
    polygon->GetPointIds()->SetId(i, i);
  }
  vtkNew<vtkIdList> corners;
  std::vector<std::array<float, 6>> triangles;
  if (polygon->Triangulate(corners) == 0) return triangles;
  for (vtkIdType i = 0; i + 2 < corners->GetNumberOfIds(); i += 3) {
    const Point2& a = loop[static_cast<std::size_t>(corners->GetId(i))];
    const Point2& b = loop[static_cast<std::size_t>(corners->GetId(i + 1))];
    const Point2& c = loop[static_cast<std::size_t>(corners->GetId(i + 2))];
    triangles.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
  }
  return triangles;
}

// Whether the point lies inside the closed loop (even-odd rule).
bool Inside(const Point2& point, const std::vector<Point2>& loop) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point2& a = loop[i];
    const Point2& b = loop[j];
    if ((a[1] > point[1]) != (b[1] > point[1]) &&
        point[0] < (b[0] - a[0]) * (point[1] - a[1]) / (b[1] - a[1]) + a[0])
      inside = !inside;
  }
  return inside;
}

// The loops that lie inside no other: a structure's contours without the holes in it (the lungs'
// vessels and airways), which would only clutter the outline the user aligns by.
std::vector<std::vector<Point2>> OuterLoops(const std::vector<std::vector<Point2>>& loops) {
  std::vector<std::vector<Point2>> outer;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    bool hole = false;
    for (std::size_t j = 0; j < loops.size() && !hole; ++j)
      hole = j != i && Inside(loops[i].front(), loops[j]);
    if (!hole) outer.push_back(loops[i]);
  }
  return outer;
}

// A reference outline of the slice over one traced loop: a filled area.
Outline ReferenceOutline(int32_t slice, const std::vector<Point2>& loop) {
  Outline reference;
  reference.slice = slice, reference.layer = 0, reference.uid = kReferenceUid;
  reference.name = kReferenceName, reference.kind = 0;
  reference.points = loop;
  reference.triangles = FillTriangles(loop);
  return reference;
}

// Whether, once points at the same place are merged, every edge of the mesh joins exactly two of
// its faces: the program's own test of a closed mesh.
bool ClosedOnceMerged(vtkPolyData* mesh) {
  vtkNew<vtkCleanPolyData> merged;
  merged->SetInputData(mesh);
  merged->SetTolerance(0);
  merged->PointMergingOn();
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputConnection(merged->GetOutputPort());
  edges->BoundaryEdgesOn();
  edges->NonManifoldEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->Update();
  return edges->GetOutput()->GetNumberOfLines() == 0;
}

// The structures' models: each structure's cover sampled on a coarser grid over the chest, with
// an empty slice beyond each end so that every surface closes, meshed at one half and decimated.
// Points are slice coordinates (millimetres from the area's corner, depth from its first slice).
std::vector<ElementModel> Models(const phantoms::ChestPhantom& chest) {
  constexpr int32_t kGrid = 192;
  constexpr double kPixel = kChestFieldOfView / kGrid;
  constexpr int32_t kDepth = kChestSlices + 2;
  const auto& structures = Structures();
  const std::size_t plane = static_cast<std::size_t>(kGrid) * kGrid;
  std::vector<std::vector<uint8_t>> volumes(structures.size(), std::vector<uint8_t>(plane * kDepth, 0));
  InParallel<SliceBuffers>(kChestSlices, [&](int32_t slice, SliceBuffers& buffers) {
    ShownCovers& organs = buffers.organs;
    StructureSlice& cover = buffers.cover;
    const double z = -phantoms::kChestHalfHeight + (slice + 0.5) * kChestSliceThickness;
    chest.OrganCoverages(z, kGrid, kPixel, organs);
    for (std::size_t s = 0; s < structures.size(); ++s) {
      StructureCover(chest, structures[s], organs, kGrid, cover);
      uint8_t* out = volumes[s].data() + plane * static_cast<std::size_t>(slice + 1);
      for (int32_t row = cover.y0; row <= cover.y1; ++row)
        for (int32_t column = cover.x0; column <= cover.x1; ++column) {
          const std::size_t i = static_cast<std::size_t>(row) * kGrid + column;
          out[i] = static_cast<uint8_t>(std::lround(std::clamp(cover.cover[i], 0.0f, 1.0f) * 254));
        }
    }
  });
  std::vector<ElementModel> models(structures.size());
  struct NoState {};
  InParallel<NoState>(static_cast<int32_t>(structures.size()), [&](int32_t index, NoState&) {
    const std::size_t s = static_cast<std::size_t>(index);
    // The body's large smooth surface is meshed from every fourth sample: its full mesh took
    // most of the decimation's time and shows no more.
    const int32_t step = structures[s].take == Take::Body ? 4 : 1, grid = kGrid / step;
    vtkNew<vtkImageData> image;
    image->SetDimensions(grid, grid, kDepth);
    image->SetOrigin(kPixel / 2, kPixel / 2, -kChestSliceThickness / 2);
    image->SetSpacing(kPixel * step, kPixel * step, kChestSliceThickness);
    vtkNew<vtkUnsignedCharArray> values;
    values->SetNumberOfValues(static_cast<vtkIdType>(grid) * grid * kDepth);
    vtkIdType at = 0;
    for (int32_t z = 0; z < kDepth; ++z)
      for (int32_t y = 0; y < kGrid; y += step)
        for (int32_t x = 0; x < kGrid; x += step)
          values->SetValue(at++, volumes[s][plane * static_cast<std::size_t>(z) + static_cast<std::size_t>(y) * kGrid + x]);
    image->GetPointData()->SetScalars(values);
    vtkNew<vtkFlyingEdges3D> surface;
    surface->SetInputData(image);
    surface->SetValue(0, 127);
    surface->ComputeNormalsOff();
    surface->ComputeGradientsOff();
    surface->ComputeScalarsOff();
    vtkNew<vtkQuadricDecimation> decimate;
    decimate->SetInputConnection(surface->GetOutputPort());
    decimate->SetTargetReduction(0.8);
    decimate->Update();
    // The program caps the cut faces of a closed mesh only. Decimation left some surfaces with
    // points on one another (the left lung's, the ribs'), which the program merges into open
    // edges, and their slices showed no fill: such a surface is kept whole.
    vtkPolyData* mesh = decimate->GetOutput();
    if (!ClosedOnceMerged(mesh)) mesh = surface->GetOutput();
    std::vector<std::array<double, 3>> points(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) mesh->GetPoint(i, points[static_cast<std::size_t>(i)].data());
    std::vector<std::array<int32_t, 3>> triangles;
    vtkNew<vtkIdList> ids;
    mesh->GetPolys()->InitTraversal();
    while (mesh->GetPolys()->GetNextCell(ids))
      if (ids->GetNumberOfIds() == 3)
        triangles.push_back({static_cast<int32_t>(ids->GetId(0)), static_cast<int32_t>(ids->GetId(1)),
                             static_cast<int32_t>(ids->GetId(2))});
    if (!triangles.empty()) models[s] = MeshModel(kFirstStructureUid + static_cast<int32_t>(s), points, triangles);
  });
  models.erase(std::remove_if(models.begin(), models.end(), [](const ElementModel& m) { return m.text.empty(); }),
               models.end());
  return models;
}

// Levels of the info panel: system > organ > part.
std::vector<InfoTableRecord> ChestHierarchy() {
  const auto row = [](int32_t level, const char* name) { return InfoTableRecord{level, UidOf(name), name}; };
  return {{0, kFirstTopGroupUid, "Respiratory system"},
          row(1, "Trachea"),
          row(1, "Right main bronchus"),
          row(1, "Left main bronchus"),
          row(1, "Right lung"),
          {2, kFirstSubGroupUid, "Right upper lobe"},
          row(3, "Pulmonary nodule"),
          row(1, "Left lung"),
          {0, kFirstTopGroupUid + 1, "Cardiovascular system"},
          row(1, "Heart"),
          row(2, "Heart chamber"),
          row(1, "Aorta"),
          row(1, "Pulmonary vessels"),
          {0, kFirstTopGroupUid + 2, "Digestive system"},
          row(1, "Oesophagus"),
          {0, kFirstTopGroupUid + 3, "Skeleton"},
          row(1, "Thoracic spine"),
          row(1, "Ribs"),
          row(1, "Sternum"),
          {0, kFirstTopGroupUid + 4, "Body wall"},
          row(1, "Body outline")};
}

std::vector<LogicTableRecord> ChestLogicRecords() {
  const auto uid = [](const char* name) { return std::to_string(UidOf(name)); };
  return {{70001, uid("Pulmonary nodule") + " IMPLIES " + uid("Right lung")},
          {70002, uid("Heart chamber") + " IMPLIES " + uid("Heart")},
          {70003, uid("Right main bronchus") + " OR " + uid("Left main bronchus") + " IMPLIES " + uid("Trachea")}};
}

}  // namespace

std::vector<ManifestName> ChestStructureNames() {
  const std::vector<ChestStructure>& structures = Structures();
  std::vector<ManifestName> names;
  for (std::size_t s = 0; s < structures.size(); ++s) {
    const ChestStructure& structure = structures[s];
    std::string search;
    for (char c : std::string(structure.name))
      if (c != ' ') search += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back({kFirstStructureUid + static_cast<int32_t>(s), false, structure.name, search, structure.synonyms});
  }
  return names;
}

Manifest WriteChestAtlas(const std::string& base) {
  Geometry g;
  g.area = 5, g.sliceThickness = kChestSliceThickness, g.sliceStart = 1, g.sliceEnd = kChestSlices;
  g.scaleX = g.scaleY = kChestFieldOfView, g.scaleZ = kChestSlices * kChestSliceThickness;
  // Soft tissue: centre 40 HU, width 400 HU, in the series' value units (HU / 255).
  g.texture = true, g.windowCenter = 40.0 / 255, g.windowWidth = 400.0 / 255;

  const phantoms::ChestPhantom chest;
  const auto& structures = Structures();
  const double pixel = kChestFieldOfView / kChestGrid;
  std::vector<Outline> outlines;
  std::vector<std::vector<Outline>> by_slice(static_cast<std::size_t>(kChestSlices));
  InParallel<SliceBuffers>(kChestSlices, [&](int32_t index, SliceBuffers& buffers) {
    ShownCovers& organs = buffers.organs;
    StructureSlice& cover = buffers.cover;
    const int32_t slice = g.sliceStart + index;
    const double z = -phantoms::kChestHalfHeight + (index + 0.5) * kChestSliceThickness;
    chest.OrganCoverages(z, kChestGrid, pixel, organs);
    std::vector<Outline>& slice_outlines = by_slice[static_cast<std::size_t>(index)];
    // The reference outlines, by the trace they come from in kReferenceTraces' order.
    std::array<std::vector<Outline>, kReferenceTraces.size()> references;
    for (std::size_t s = 0; s < structures.size(); ++s) {
      int32_t draw_order = 0;
      StructureCover(chest, structures[s], organs, kChestGrid, cover);
      const int trace = ReferenceTraceIndex(structures[s].name);
      std::vector<std::vector<Point2>> loops = TraceLoops(cover);
      if (trace >= 0)
        for (const std::vector<Point2>& loop : OuterLoops(loops))
          references[static_cast<std::size_t>(trace)].push_back(ReferenceOutline(slice, loop));
      for (std::vector<Point2>& loop : loops) {
        Outline o;
        o.slice = slice, o.layer = structures[s].layer, o.uid = kFirstStructureUid + static_cast<int32_t>(s);
        o.name = structures[s].name, o.kind = 1, o.drawOrder = draw_order++;
        o.points = std::move(loop);
        slice_outlines.push_back(std::move(o));
      }
    }
    // Layer 0, below every structure's: the stable sort below keeps them first, in trace order.
    std::vector<Outline> in_order;
    for (std::vector<Outline>& traced : references)
      for (Outline& reference : traced) {
        reference.drawOrder = static_cast<int32_t>(in_order.size());
        in_order.push_back(std::move(reference));
      }
    slice_outlines.insert(slice_outlines.begin(), std::make_move_iterator(in_order.begin()),
                          std::make_move_iterator(in_order.end()));
    std::stable_sort(slice_outlines.begin(), slice_outlines.end(),
                     [](const Outline& a, const Outline& b) { return a.layer < b.layer; });
  });
  for (std::vector<Outline>& slice_outlines : by_slice)
    for (Outline& o : slice_outlines) outlines.push_back(std::move(o));
  Manifest m = WriteBodyAreaWithManifest(
      base, g, outlines,
      {{255, 255, 255}, {230, 180, 150}, {255, 250, 220}, {150, 200, 255}, {255, 230, 0}});

  for (std::size_t s = 0; s < structures.size(); ++s) {
    const ChestStructure& structure = structures[s];
    const int32_t uid = kFirstStructureUid + static_cast<int32_t>(s);
    m.structureColors.push_back({uid, {structure.color[0], structure.color[1], structure.color[2], 255}});
    m.layers.push_back({uid, structure.layer});
  }
  m.structureColors.push_back(
      {kReferenceUid, {kReferenceColor[0], kReferenceColor[1], kReferenceColor[2], 255}});
  m.names = ChestStructureNames();
  // Every structure traced on some slice carries the flag the search looks for.
  for (ManifestName& name : m.names)
    name.fromOutline = std::any_of(m.outlines.begin(), m.outlines.end(),
                                   [&name](const ManifestOutline& o) { return o.uid == name.uid; });
  // The program draws every avoidance structure in one yellow, whatever its own colour: listed, the
  // heart and the spine were the nodule's yellow in a case from the case start form. The demo lists
  // none, so that each organ keeps the colour of its own.
  m.avoidance = {};
  // The report's headings, and an entry under one of them for each structure with a finding.
  m.diagnosticGroups = {{1, "Lungs and airways"}, {2, "Heart and great vessels"}, {3, "Bones and chest wall"}};
  std::vector<int32_t> entry_groups;
  for (std::size_t s = 0; s < structures.size(); ++s)
    if (structures[s].finding != nullptr) {
      m.diagnosticEntries.push_back({kFirstStructureUid + static_cast<int32_t>(s), structures[s].finding});
      entry_groups.push_back(structures[s].findingGroup);
    }
  // The lung tumour starts at and targets the nodule: a case started with it opens on the nodule.
  const int32_t nodule_uid = UidOf("Pulmonary nodule");
  m.tumors = {{g.area, nodule_uid, nodule_uid, "Lung", "Adenocarcinoma", "1b", "0"}};
  const std::string zodu = base + "/Viewer/Zodu/";
  WriteStructureTables(zodu, m, Fault::None, entry_groups);
  WriteInfoTable(zodu + "pallisform" + std::to_string(g.area) + ".tss", ChestHierarchy());
  WriteLogicTable(zodu + "I.tss", ChestLogicRecords());

  const std::vector<ElementModel> models = Models(chest);
  for (const ElementModel& model : models)
    m.elements.push_back({model.uid, static_cast<uint32_t>(model.text.size()), model.points});
  WriteElementFile(zodu + "Z" + std::to_string(g.area) + ".zip.tiny", models);

  // The saved scene: every organ but the body outline shown in its colour, half see-through so
  // that the scan shows under the models' cut faces, on the slice through the nodule's centre;
  // the 3D view sees the chest from the front and a little above, from half the area's diagonal
  // (where it fills its quarter of the window), with the front 30 % of the area (ribs, sternum
  // and the front of the chest wall) cut away so that lungs, heart and great vessels show.
  constexpr int kSceneAlpha = 128;
  std::vector<SceneObject> shown;
  for (std::size_t s = 1; s < structures.size(); ++s) {
    shown.push_back({kFirstStructureUid + static_cast<int32_t>(s), structures[s].color, kSceneAlpha});
    m.sceneShown.push_back(shown.back().uid);
  }
  const phantoms::ChestPrimitive& nodule = chest.Organs()[chest.OrganIndex("Pulmonary nodule")].parts.front();
  const int32_t nodule_slice =
      g.sliceStart + static_cast<int32_t>(std::floor((nodule.centre[2] + phantoms::kChestHalfHeight) / kChestSliceThickness));
  CurrentDrawSettings view;
  view.Enabled2D = true;
  view.Enabled3D = true;
  view.Rotate3DHorizontalDegrees = 0;
  view.Rotate3DVerticalDegrees = 10;
  view.TranslateZ3D = static_cast<float>(0.5 * std::sqrt(g.scaleX * g.scaleX + g.scaleY * g.scaleY + g.scaleZ * g.scaleZ));
  // The slice fills a window of the program's default size; the program fits it again to the
  // space its forms leave when it lays the scene out.
  FitAxialView(view, g.scaleX, g.scaleY, static_cast<int>(settings::kWidth.defaultInteger),
               static_cast<int>(settings::kHeight.defaultInteger));
  WriteSceneState(zodu + "Dazo" + std::to_string(g.area) + ".xml", nodule_slice, shown, view, {3, 0.3});
  return m;
}

}  // namespace atlasgen
