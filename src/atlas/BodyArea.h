// atlas/BodyArea.h
// The atlas of one body area: its geometry (extent, slice thickness, slice range) from the scan
// descriptions, its layer colours, and its slice records built from the scrambled, compressed
// outline file; the slice navigation that maps depths to slice numbers and steps between slices.
// Index: loading (Load, LoadZoduFile, AddOutline, CleanUp), navigation (FirstSliceNumber ...), draw
// files, placement (BodyAreaPlacement.cpp), cuts. Its views (atlasviews: BodyAreaSliceViews.h,
// BodyArea3DView.h, BodyAreaPicking.h, BodyAreaUpdate.h, AtlasAlignmentFile.h) read and move it.
// Owned by the scene owner; GUI thread. The navigation calls are virtual so that a test scene can
// stand in for a loaded area.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "atlas/CurrentDrawSettings.h"
#include "atlas/PointPickCallback.h"
#include "atlas/GLClipPlane.h"
#include "atlas/SliceRecord.h"
#include "core/File.h"

class BezierObject;
class ObjectState;

// One structure cut by the sagittal or the coronal plane, and its runs: (start, depth, end,
// depth) along the cut, in slice coordinates.
struct CrossSectionEntry {
  ObjectState* state = nullptr;
  std::vector<std::array<float, 4>> runs;
};
// A cut's entries (lowest layer first) and the key they were built for: the plane position and
// the counters seen (visibility, display, outline changes). The first update always builds.
struct CrossSectionCut {
  std::vector<CrossSectionEntry> entries;
  float position = -3.402823466e38f;
  int32_t visibilityCount = -1, displayCount = -1;
  int64_t outlineCount = -1;
  bool alignMode = false;
  int64_t builds = 0;  // how often the entries were built
};

// The sagittal (x) or coronal (y) plane at `position` onto a key view's: across (y, or x) and up
// (z) in the plane, the depth the distance from the plane.
glm::dmat4 CutOntoView(bool sagittal, double position);

// A colours file: a count, then that many red, green, blue triples (alpha 255, low bytes). Empty
// when the file cannot be read, the count does not read or is 0 or less; a file that ends early
// gives the colours read so far.
std::vector<Rgba> ReadColorsFile(const std::string& path);

class BodyArea {
 public:
  BodyArea();
  virtual ~BodyArea();
  BodyArea(const BodyArea&) = delete;
  BodyArea& operator=(const BodyArea&) = delete;

  // Keeps the view settings, then reads layer colours from "Viewer/colors<n>.cfg", geometry from
  // "<base>/Viewer/Scans/SliceThicknesses.xml", then the outline file
  // "<base>/Viewer/Zodu/B<n>.zip"; the settings' zoom and distance follow the extent.
  void Load(int32_t number, std::shared_ptr<CurrentDrawSettings> settings);
  // The view settings the area was loaded with (shared with the scene); none before Load, and then
  // the cuts, the draw files and the strokes do without them as they say.
  const std::shared_ptr<CurrentDrawSettings>& Settings() const { return settings_; }
  // Hands the area its settings without loading it: for areas built by hand.
  void SetSettings(std::shared_ptr<CurrentDrawSettings> settings) {
    settings_ = std::move(settings);
  }
  // Reads path + ".tiny" (scrambled zlib stream), else path (scrambled records), and builds the
  // slice records with the load progress shown. A file refused anywhere leaves the area without
  // records and logs why.
  void LoadZoduFile(const std::string& path);
  // Why the last Load or LoadZoduFile left the area without its atlas, naming the file and what
  // is wrong with it; empty when it loaded.
  const std::string& LoadProblem() const { return loadProblem_; }
  // Gives an area without slice records one empty record for each of its slices, numbered from
  // `first`, so that a scan shows and steps through them without the atlas's outlines. Nothing
  // when the area has records or no slices.
  void AddEmptySliceRecords(int32_t first);
  void AddOutline(BezierObject* outline);
  void SortLayers();
  // Deletes every slice record and every outline this area read, with the load progress shown.
  void CleanUp();

  virtual int32_t FirstSliceNumber();
  virtual int32_t LastSliceNumber();
  int32_t SlicePosition(int32_t slice);
  int32_t NearestSliceIndex(int32_t slice);
  // The slice (of a record, the nearest one) whose slab holds the scene depth at the cursor's x
  // and y, once the placement is undone; 0 without records.
  int32_t SliceNumberAt(double depth);
  virtual void GoToSlice(int32_t slice);
  virtual SliceRecord* CurrentSliceRecord();
  // One slice up or down; the target slice is computed directly, so no alignment scale can make
  // the step loop. Returns the slice reached.
  virtual int32_t SliceUp();
  virtual int32_t SliceDown();
  // Goes to the last record, in record order, whose layers hold the structure.
  virtual void FindSlice(int32_t uid);
  void ResetView();

  // Draw files (BodyAreaDrawFile.cpp): the freehand strokes of every slice as a deflated "Slices"
  // document. Saving writes a temporary file beside the path and renames it into place; false when
  // that fails, with the reason in `problem` when given (the old file stays). Loading reads the deflated form, plain XML or the legacy binary records; slices the
  // file does not name keep their strokes.
  bool SaveDrawFile(const std::string& path, std::string* problem = nullptr);
  void LoadDrawFile(const std::string& path);
  // Reads a loaded draw file (the file's bytes, from position 0).
  void ReadDrawFile(File& file);
  // Removes the freehand strokes of the current slice, or of every slice.
  void ResetDrawing(bool current_slice_only);
  // The colour of new freehand points on every slice.
  void SetDrawColor(const Rgba& color);
  // Length of (ScaleX, ScaleY, ScaleZ).
  double ExtentLength() const;

  // ---- Placement (BodyAreaPlacement.cpp) -------------------------------------------------------
  // PlacementMatrix as a matrix.
  glm::dmat4 PlacementTransform() const;
  // Fits the slice into the window rectangle (left, top) to (right, bottom): the zoom at which it
  // fills the rectangle's width or its height, and the pan that puts its corner at (left, top)
  // whatever the stretches and mirrors. Nothing for a slice without an extent.
  void Fit2DView(CurrentDrawSettings& settings, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // The slice at the current depth and its depth in the scene.
  int32_t CurrentSliceNumber() { return SliceNumberAt(Cursor[2]); }
  // The scene depth of the middle of atlas slice `slice`, where the placement puts it (at the
  // cursor's x and y): every view cuts the scan there for that slice number, and GoToSlice moves
  // the cursor there.
  double SliceDepth(int32_t slice) const;

  // The key views draw the atlas where the placement puts it over the scan. The atlas x (or y)
  // under the scan cursor, where the sagittal (or coronal) view cuts the outlines.
  double AtlasCutPosition(bool sagittal) const;
  // The placement in a key view's plane: atlas (x, y) onto the axial view's, and the cut's atlas
  // (across, z) at AtlasCutPosition onto the sagittal or coronal view's. Depth 0 stays 0.
  glm::dmat4 AxialKeyPlacement() const;
  glm::dmat4 CutKeyPlacement(bool sagittal) const;

  // The model placement of the 3D view: slice coordinates centred on the origin.
  glm::dmat4 ModelTransform3D() const;

  // ---- The coronal and sagittal cuts (BodyAreaCuts.cpp) -----------------------------------------
  // Rebuilds a cut's entries when its position, the visibility, display or outline change counter
  // or the align switch changed since the last build (with or without a scan); otherwise keeps
  // them.
  void UpdateSagittalCut(double x);
  void UpdateCoronalCut(double y);
  // The structure whose run at exactly `row` spans `along` (strictly inside); the reference
  // structure of alignment is never found. None when no run does.
  static ObjectState* FindCrossing(const CrossSectionCut& cut, double along, double row);
  CrossSectionCut SagittalCut, CoronalCut;

  glm::dmat4 View2D{1.0};      // the axial view's zoom, stretch and mirrors
  glm::dmat4 Rotation2D{1.0};  // the axial view's rotation about the area's centre
  std::vector<GLClipPlane> SliceClipPlanes;  // the slab of the current slice
  double HoverPoint[3] = {0, 0, 0};
  // The x that divides the left (at or below it) from the right: half the x extent, set by each
  // frame's update; kFirstMidline before the first.
  static constexpr float kFirstMidline = 0.5f;
  float Midline = kFirstMidline;

  std::vector<Rgba> LayerColors;
  std::map<int32_t, int32_t> SliceIndex;
  int32_t Number = -1;
  std::vector<std::unique_ptr<SliceRecord>> SliceRecords;
  int32_t GridX = 512, GridY = 512, GridZ = 512;
  double VoxelX = 1, VoxelY = 1, VoxelZ = 1;
  double ScaleX = 1, ScaleY = 1, ScaleZ = 1;
  double ExtentDirection[3] = {0.57735026918962573, 0.57735026918962573, 0.57735026918962573};
  double LargestExtent = 1;
  double AlignTranslate[3] = {0, 0, 0};
  double AlignRotate[3] = {0, 0, 0};
  double AlignScale[3] = {1, 1, 1};
  double TemplateMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // saved, never read
  double KeyPan[3] = {0, 0, 0};  // the key views' pan; not saved
  double KeyZoom = 1;            // the key views' zoom; not saved
  // A change of the alignment that the alignment file does not hold yet (the alignment tool's
  // Reset): the next chance to save writes it (atlasviews/AtlasAlignmentFile.h).
  bool AlignmentUnsaved = false;
  double PlacementMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  double Cursor[3] = {0, 0, 0};                                                   // x, y, depth
  PointPickCallback PointPick;  // called with the cursor point on a slice-view click when set
  double SliceThickness = 1;
  int32_t SliceStart = 0, SliceEnd = 0, SliceTotal = 0;

 private:
  void LoadGeometry(const std::string& path);
  // The decoded outline stream, or false (logged) when the file is missing, empty or refused.
  // source: the file read (path + ".tiny", or path).
  bool DecodeOutlineFile(const std::string& path, File& decoded, std::string& source);
  // Keeps the first reason the area could not be loaded; false.
  bool RefuseLoad(const std::string& problem);
  // Logs the problem and the refusal of the whole outline file, and keeps the problem.
  void RefuseOutlineFile(const std::string& source, const std::string& problem);
  void ApplyOutlineStream(File& decoded, const std::string& source);
  void RebuildSliceIndex();

  void UpdateCut(CrossSectionCut& cut, bool along_x, double position);

  std::shared_ptr<CurrentDrawSettings> settings_;
  const BezierObject* lastOutline_ = nullptr;
  std::vector<BezierObject*> readOutlines_;  // in AllOutlines; deleted by CleanUp
  std::string loadProblem_;
};
