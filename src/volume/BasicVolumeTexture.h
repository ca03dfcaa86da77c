// volume/BasicVolumeTexture.h
// One scan series as a 3D texture: float voxels (x fastest, then y, then z), dimensions and
// spacing, intensity range, transfer function (base UseTransferFunction), histogram, block tree,
// registration transform with its inverse, stored alignment values and a cache key (the SHA-1 of
// the voxels). Loaders fill the voxels; Upload hands them to the graphics card (VolumeGraphics)
// and releases them (unless keep_voxels). The cache file and the alignment file are read and written here too.
//
// Always held by a std::shared_ptr. Thread: the volume lock (re-entrant) guards the voxels during
// upload and file work, both registration transforms, the corners and the alignment values;
// Upload, BuildHistogram, BuildBlockList and ApplyTransferFunction run on the GL thread; Upload's
// helper thread alone touches the block tree and reads the window while the driver takes the
// voxels.
// Matrices are column-major 4x4 doubles combined as OpenGL combines them.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "core/LazyLock.h"
#include "gui/GLTexture.h"
#include "volume/BlockFaces.h"
#include "volume/CutPolygon.h"
#include "volume/GLFormats.h"
#include "volume/Histogram.h"
#include "volume/MatrixWithInverse.h"
#include "volume/UseParent.h"
#include "volume/UseTransferFunction.h"
#include "volume/VolumeBlockNode.h"
#include "volume/VolumeGraphics.h"
#include "volume/VolumeParent.h"
#include "volume/VolumeVectors.h"

class Shader;

class BasicVolumeTexture : public std::enable_shared_from_this<BasicVolumeTexture>,
                           public UseParent<VolumeParent>,
                           public UseTransferFunction {
 public:
  // The block list is drawn at most this many levels below the root.
  static constexpr int32_t kBlockListBudget = 5;

  BasicVolumeTexture();
  ~BasicVolumeTexture() override;

  virtual const char* GetNameOfClass() const { return "BasicVolumeTexture"; }

  // Sets the voxel count to x*y*z of the dimensions: new voxels are 0, surplus ones dropped.
  virtual void ResizeVoxels();
  // Uploads the 3D texture (no data when there are no voxels), builds the block tree and the
  // extents, and after a successful upload the histogram and the block list (the tree, the block
  // list's faces and the histogram on a helper thread during the texture upload; only the copy
  // of the faces to the card on this one); releases the voxels
  // whatever the result, unless keep_voxels. True when the texture holds the volume; false at once for a dimension of
  // 0 or less (the voxels stay). A second call returns true at once.
  virtual bool Upload();
  // Rebuilds the histogram from the voxels in its display form: bins = range (half the maximum
  // texture size when the range is below 2) across the value span, channels from the internal
  // format.
  virtual void BuildHistogram();
  // Classifies the block tree against [scan threshold, the value span's high end] and records the
  // block list.
  virtual void BuildBlockList();
  // Translation and rotation 0, scale 1, registration transform the identity.
  virtual void ResetAlignment();
  // The unit cube's corners through the inverse registration transform.
  virtual void UpdateCorners();
  // Reads the alignment file (stored values, window, scan threshold), then writes it again.
  // Nothing when the name is empty.
  virtual void LoadAlignment();
  virtual void SaveAlignment();
  // Table size = the histogram's bin count; rebuilds the transfer table, then the block list.
  virtual void ApplyTransferFunction();
  // Rescales the voxels to 0..1 in place (ITK), sets minimum, maximum and range (2048 for a
  // constant volume), then uploads when a GL context is current here, or else asks the owning set
  // to upload again from the GL thread. Not virtual, so that a program using the class without it
  // (a file reader) need not link ITK.
  void NormalizeIntensities();

  // Drawing (GL thread). The view matrix is the one the caller draws the volume with.
  // Loads texture matrix * view into the GL texture matrix and binds the volume: through the
  // program of its shader slot when use_shader, programs are enabled and the slot holds one, else
  // fixed-function in white with alpha = opacity * 255.
  virtual void Bind(double opacity, const glm::dmat4& view, bool use_shader);
  virtual void Unbind();
  // Selects a class-wide program slot (a negative or unknown slot does nothing) and looks up its
  // uniform locations.
  virtual void SetShaderSlot(int32_t slot);
  int32_t ShaderSlot() const { return shader_slot_; }
  // A quad cut through the 3D texture at the fixed texture coordinate `depth` along z (axial), x
  // (sagittal) or y (coronal), drawn over the part of it inside the volume (CutFootprint), with the
  // before and after hooks. Nothing while hidden.
  virtual void DrawAxialSlice(const glm::dmat4& view, double depth, double opacity,
                              const SliceRect& rect);
  virtual void DrawSagittalSlice(const glm::dmat4& view, double depth, double opacity,
                                 const SliceRect& rect);
  virtual void DrawCoronalSlice(const glm::dmat4& view, double depth, double opacity,
                                const SliceRect& rect);
  virtual void BeforeAxialSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  virtual void AfterAxialSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  virtual void BeforeSagittalSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  virtual void AfterSagittalSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  virtual void BeforeCoronalSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  virtual void AfterCoronalSlice(const glm::dmat4&, double, double, const SliceRect&) {}
  // Where the cut at `depth` under `view` lies inside the volume: the corners of that part of the
  // rectangle's quad, in the view's 2D coordinates; none when no part does.
  std::vector<glm::dvec2> CutFootprint(CutAxis axis, const glm::dmat4& view, double depth,
                                       const SliceRect& rect);
  // Voxel slice `slice` as a flat 2D texture at (x0, y0) sized (x1, y1), alpha = opacity (0..255
  // scale) modulo 256. Nothing once the voxels are gone (after Upload) or beyond them.
  virtual void DrawSlice2D(const glm::dmat4& view, int32_t slice, double opacity,
                           const SliceRect& rect);
  // The bounding box as six quads whose colour is their texture coordinate. Nothing while hidden.
  virtual void DrawBox();
  // Has the owning set draw this volume as view-aligned texture slices; nothing without a set.
  virtual void DrawThroughParent(double opacity, double slice_spacing);

  // The class-wide program slots, shared by every volume: 0 "Scans 3D Volume" (grey volumes
  // through their transfer function), 1 "DTI 3D Volume" (colour volumes), 2 "Objects 3D Volume"
  // (one colour scaled by the value). Filled from the shader list at the first upload with
  // programs enabled; empty slots make every volume draw fixed-function.
  static std::vector<std::weak_ptr<Shader>>& ShaderSlots();
  static void FillShaderSlots();

  // The SHA-1 of the voxel bytes as 40 upper-case hex digits, stored as the cache key; a key
  // already set is returned unchanged (also one read from a cache file).
  std::string ComputeCacheKey();
  // For loaders that replace the voxels: the key of the new ones is computed when something first
  // reads it through CacheKey, at the latest before Upload releases the voxels or
  // NormalizeIntensities changes them, so it is always that of the voxels as loaded.
  void DeferCacheKey();
  // The key as its readers (the set's name, the alignment file) see it: cache_key, computed first
  // when it was deferred.
  std::string CacheKey();

  // Registration transform := m, inverse := m^-1 / inverse := m, registration := m^-1.
  void SetRegistrationTransform(const glm::dmat4& m);
  void SetRegistrationMatrix(const glm::dmat4& m);
  glm::dmat4 GetInverseRegistrationTransform();
  glm::dmat4 GetRegistrationMatrix();
  // S * T * R^-1: millimetres about the volume's centre to texture coordinates 0..1.
  glm::dmat4 GetTextureMatrix();

  // The volume cache file. Save: false when there is no volume or no voxels, or the file cannot be
  // written whole (logged with the reason; the file there was stays, no cut one is left). Load: true only when a whole version-1 file with voxels for its
  // dimensions was read; otherwise false with a log line and the volume unchanged.
  static bool SaveSetFile(std::string path, const std::shared_ptr<BasicVolumeTexture>& volume);
  static bool LoadSetFile(const std::string& path,
                          const std::shared_ptr<BasicVolumeTexture>& volume);
  // The same from a stream of `size` bytes; source names it in log lines.
  static bool LoadSetStream(std::istream& in, uint64_t size, const std::string& source,
                            BasicVolumeTexture& volume);
  // The alignment file's path: <base>/Viewer/Zodu/SaveFiles/Alignment.<cache key>.xml.
  std::string AlignmentPath() const;

  LazyLock& Lock() { return lock_; }

  // Fields set by loaders before the upload, read by the drawing and the editors.
  std::string name;
  std::string cache_key;
  std::vector<float> voxels;
  int32_t pixel_type = glformat::kFloat;
  int32_t pixel_format = glformat::kLuminance;
  int32_t internal_format = glformat::kLuminance16;
  int32_t range = 65535;
  double minimum = 0, maximum = 1;
  Vector3i dimensions;
  Vector3d spacing;
  Vector3d translation;     // TX, TY, TZ
  Vector3d rotation;        // RX, RY, RZ
  Vector3d scale{1, 1, 1};  // SX, SY, SZ
  bool hidden = false;
  // Set for volumes that may be registered: Upload then keeps the voxels as a CPU copy, which the
  // registration reads.
  bool keep_voxels = false;
  float scan_threshold = 0;
  float band = 0;
  // The series' own value of a voxel value of 1, for showing values in the series' units: 255
  // for DICOM series, whose voxels are value / 255 (so a CT shows HU); 1 for volumes kept 0..1.
  float value_unit = 1;

  // Results of Upload.
  bool IsUploaded() const { return uploaded_; }
  const Vector3d& Extents() const { return extents_; }
  const Vector3d& Direction() const { return direction_; }
  double LargestExtent() const { return largest_extent_; }
  const Histogram& GetHistogram() const { return histogram_; }
  const VolumeBlockNode& BlockTree() const { return block_tree_; }
  const BlockListRecord& BlockList() const { return block_list_; }
  const GLTexture& VolumeTextureRecord() const { return volume_texture_; }
  const glm::dvec4* Corners() const { return corners_; }

 private:
  // Binds the volume with the opacity and draws the part of the cut's quad inside the volume,
  // restoring the matrix and colour after; binds nothing when no part is inside.
  void DrawBoundCut(const glm::dmat4& view, double opacity, CutAxis axis, double depth,
                    const SliceRect& r);

  LazyLock lock_;
  bool cache_key_deferred_ = false;
  MatrixWithInverse registration_;
  glm::dvec4 corners_[8];
  bool uploaded_ = false;
  GLTexture volume_texture_;
  Vector3d extents_{1, 1, 1};
  Vector3d direction_{1, 1, 1};
  double largest_extent_ = 1;
  Histogram histogram_;
  VolumeBlockNode block_tree_;
  BlockListRecord block_list_;

  // Table size from the histogram's bins, then the transfer table.
  void BuildTransferTexture();
  // Classifies the block tree against [scan threshold, the value span's high end] and returns the
  // block list's faces. Touches only the tree and reads the window: no GL, so the upload runs it on
  // its helper thread.
  BlockListFaces ClassifiedBlockFaces();
  // The histogram's bins; asks the graphics card when the range is below 2, so GL thread only.
  int32_t HistogramBinCount();
  // The voxels counted into that many bins, in display form, on every processor but one (the
  // upload counts while the driver copies the voxels); reads only, so any thread.
  Histogram HistogramOfVoxels(int32_t bins);

  // Drawing state.
  enum Uniform {
    kTransfer,
    kThreshold,
    kVolume,
    kOpacity,
    kDepthScale,
    kTextureColor,
    kTexMatrix,
    kTableSpan,
    kUniformCount
  };
  int32_t shader_slot_ = 0;
  int32_t uniform_locations_[kUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool shader_used_ = false;
  int32_t cached_slice_ = -1;
  GLTexture slice_texture_;
};
