// volume/VolumeTexture.h
// The scene's set of scan volumes (frames of one examination) under one placement transform. It
// uploads them (at once on the GL thread, or deferred to the next Update when added from a thread
// without a context), shows and hides them, plays them as a 4D series, draws them as axial,
// coronal and sagittal slices and as view-aligned 3D texture slices, draws its attachments with
// its transform, makes its ray caster on demand and saves and loads every volume's alignment.
//
// Held by std::shared_ptr (Create): each volume keeps a weak link back to it. Thread: the volume
// list and the hidden flags sit behind the list lock, the two matrices behind the transform lock,
// the attachments behind the attachment lock; uploads and drawing run on the GL thread, AddVolume
// also on the registration worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/LazyLock.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/MatrixWithInverse.h"
#include "volume/VolumeAttachment.h"
#include "volume/VolumeParent.h"
#include "volume/VolumeRenderer.h"

class VolumeTexture : public VolumeParent, public std::enable_shared_from_this<VolumeTexture> {
 public:
  using VolumePtr = std::shared_ptr<BasicVolumeTexture>;
  static constexpr double kDefaultFramesPerSecond = 10.0;

  // A new, empty set; raises the change count.
  static std::shared_ptr<VolumeTexture> Create();
  ~VolumeTexture() override;  // clears the volumes and raises the change count

  virtual const char* GetNameOfClass() const { return "VolumeTexture"; }

  // --- The volume list ---
  // Hides the volumes already there, adopts and shows the new one, uploads it when a GL context is
  // current here (else the next Update uploads the set), appends it and makes it the current
  // volume. An empty pointer adds nothing.
  void AddVolume(const VolumePtr& volume);
  // Releases the volumes from index 1 (keep_first) or 0; without keep_first also drops the ray
  // caster and the reference extent.
  virtual void ClearVolumes(bool keep_first);
  std::vector<VolumePtr> GetVolumes();
  virtual void HideVolumes(bool from_second);
  virtual void ShowVolumes();
  void HideVolume(const VolumePtr& volume);
  void ShowVolume(const VolumePtr& volume);
  // The current volume index := the volume's index, -1 when it is not in the set.
  void SelectVolume(const VolumePtr& volume);
  void SetCurrentIndex(int32_t index);
  // The volume at the current index; outside the list the index becomes -1 and nothing is returned.
  VolumePtr GetCurrentVolume();
  // The first volume's cache key; "" for an empty set.
  virtual std::string GetName();
  // Uploads every volume (adopting it), logs "Using Volume: 1" or "0"; raises the change count.
  virtual void UploadAll();
  virtual void RebuildHistograms();
  // Every volume saves / loads its alignment file.
  virtual void SaveAlignments();
  virtual void LoadAlignments();

  // --- Once per frame (GL thread): deferred uploads, the ray caster, centring, 4D playback. ---
  virtual void Update();
  // What Update makes the set's ray caster with (once, while it has none); empty: no ray caster.
  // Any thread.
  void SetRendererFactory(VolumeRendererFactory factory);
  // 4D playback: one frame shown at a time, advancing at the frame rate; with synchronise on, each
  // frame reached takes the first volume's threshold, band, window and control points.
  void SetPlaying(bool playing) { playing_ = playing; }
  bool IsPlaying() const { return playing_; }
  void SetSynchronise(bool synchronise) { synchronise_ = synchronise; }
  bool IsSynchronised() const { return synchronise_; }
  void SetFramesPerSecond(double fps) { frames_per_second_ = fps; }
  double FramesPerSecond() const { return frames_per_second_; }
  uint32_t Frame() const { return frame_; }
  // The playback position back to frame 0 (the frame timer restarts with the next playback).
  void RewindPlayback() {
    frame_ = 0;
    playback_started_ = false;
  }
  bool IsUploaded() const { return uploaded_.load(); }
  const std::shared_ptr<VolumeRenderer>& Renderer() const { return renderer_; }
  // The 3D view's extent (three doubles, not owned; null: no centring).
  void SetReferenceExtent(const double* extent) { reference_extent_ = extent; }
  const glm::dvec3& CentreOffset() const { return centre_offset_; }

  // --- Placement ---
  glm::dmat4 GetTransform();
  void SetTransform(const glm::dmat4& transform);
  glm::dmat4 GetInverseTransform();
  void SetInverseTransform(const glm::dmat4& inverse);
  // Translation and rotation 0, scale 1, identity transform; every volume resets its alignment.
  void ResetTransform();
  // The first volume's extent in millimetres; (1, 1, 1) for an empty set.
  virtual glm::dvec3 GetSize();
  // Per axis the largest extent of all volumes; (1, 1, 1) for an empty set.
  virtual glm::dvec3 GetMaxSize();
  // Inverse transform, then minus half the size, then the centre offset (each on the right).
  glm::dmat4 GetSliceMatrix();
  glm::dvec3 translation{0.0}, rotation{0.0}, scale{1.0};

  // --- Drawing (GL thread) ---
  // Every uploaded volume cuts its slice with the slice matrix (one given volume alone, shown for
  // its draw), between the set's before and after hooks.
  virtual void DrawAxial(double depth, double opacity, const SliceRect& rect,
                         const VolumePtr& only = nullptr);
  virtual void DrawSagittal(double depth, double opacity, const SliceRect& rect,
                            const VolumePtr& only = nullptr);
  virtual void DrawCoronal(double depth, double opacity, const SliceRect& rect,
                           const VolumePtr& only = nullptr);
  virtual void DrawSlice2D(int32_t slice, double opacity, const SliceRect& rect);
  // The part of the cut's rectangle inside each volume those draws draw (uploaded, not hidden),
  // one polygon a volume that the cut meets, in the view's 2D coordinates.
  std::vector<std::vector<glm::dvec2>> CutFootprints(CutAxis axis, double depth,
                                                     const SliceRect& rect);
  virtual void BeforeAxial(double, double, const SliceRect&) {}
  virtual void AfterAxial(double, double, const SliceRect&) {}
  virtual void BeforeSagittal(double, double, const SliceRect&) {}
  virtual void AfterSagittal(double, double, const SliceRect&) {}
  virtual void BeforeCoronal(double, double, const SliceRect&) {}
  virtual void AfterCoronal(double, double, const SliceRect&) {}
  // View-aligned texture slices `slice_spacing` apart of every shown volume (several volumes are
  // interleaved triangle by triangle, so they blend in depth order) / of one volume.
  virtual void Draw3D(double opacity, double slice_spacing);
  void DrawVolume3D(const VolumePtr& volume, double opacity, double slice_spacing) override;
  const std::vector<glm::vec4>& SliceVertices() const { return slice_vertices_; }

  // --- Attachments: drawn under the set's transform ---
  void AddAttachment(const std::shared_ptr<VolumeAttachment>& attachment);  // empty: nothing
  // Removes that very attachment; false when it was not there.
  bool RemoveAttachment(const std::shared_ptr<VolumeAttachment>& attachment);
  void ClearAttachments();
  std::vector<std::shared_ptr<VolumeAttachment>> GetAttachments();
  // Whether the attachment draws would draw anything: one attachment at least is not empty.
  bool DrawsAttachments();
  virtual void DrawAttachmentsClipped(double value, const glm::dmat4& matrix);
  virtual void DrawAttachmentsWith(const glm::dmat4& matrix);
  virtual void DrawAttachments();

  // --- Registration (the registration worker; VolumeTextureRegistration.cpp) ---
  // Translation, versor and affine stages moving volume `moving_index` onto `fixed_index`, with
  // the progress form; nothing at all when either index is not a volume of a set of two or more.
  // A volume without its voxels (uploaded without keep_voxels) ends the run with a log line.
  virtual void RunRegistration(int32_t fixed_index, int32_t moving_index);
  // The versor stage alone onto the first volume, after resetting the set's inverse transform and
  // both volumes' matrices; nothing for an empty pointer, the first volume or a set of one.
  virtual void RunVersorRegistration(const VolumePtr& moving);

  // VolumeParent: the next Update uploads the set again.
  void ClearUploaded() override { uploaded_.store(false); }

 protected:
  VolumeTexture();

 private:
  void AdvancePlayback();
  // Binds each volume with half the opacity and draws the slice vertices under the set's centred
  // transform.
  void DrawSlices3D(const std::vector<VolumePtr>& volumes, double opacity, double slice_spacing);
  template <typename Draw>
  void DrawEachUploaded(const VolumePtr& only, Draw draw);
  // One cut (a BasicVolumeTexture slice drawer) of each uploaded volume, or of `only`, under the
  // set's slice matrix.
  using CutDrawer = void (BasicVolumeTexture::*)(const glm::dmat4&, double, double,
                                                 const SliceRect&);
  void DrawCutOfEach(CutDrawer cut, double depth, double opacity, const SliceRect& rect,
                     const VolumePtr& only);

  LazyLock update_lock_;
  LazyLock list_lock_;
  LazyLock transform_lock_;
  LazyLock attachment_lock_;
  std::vector<VolumePtr> volumes_;
  std::vector<std::shared_ptr<VolumeAttachment>> attachments_;
  std::shared_ptr<VolumeRenderer> renderer_;
  VolumeRendererFactory renderer_factory_;  // guarded by update_lock_
  std::atomic<bool> uploaded_{true};
  MatrixWithInverse transform_;
  glm::dvec3 centre_offset_{0.0};
  bool playing_ = false;
  bool synchronise_ = true;
  uint32_t frame_ = 0;
  double frames_per_second_ = kDefaultFramesPerSecond;
  bool playback_started_ = false;
  int64_t last_frame_change_ms_ = 0;
  const double* reference_extent_ = nullptr;
  std::vector<glm::vec4> slice_vertices_;
  glm::dmat4 cached_modelview_{0.0}, cached_inverse_modelview_{0.0};
};

// Program-wide state of the current set. The index of the volume the editors work on (-1: none).
int32_t CurrentVolumeIndex();
// Whether every volume of the last UploadAll was uploaded; a ray caster is made only while true.
bool UsingVolume();
// Raised by creation, destruction, ClearVolumes, UploadAll and AddVolume; pollers compare it.
int32_t VolumeChangeCount();
// Restarts the change count at `value` (the scene does when a new set becomes current).
void SetVolumeChangeCount(int32_t value);
// True while a set draws its attachments (models drawn as attachments may draw differently).
bool DrawingAttachments();
// Whether any of the sixteen elements differ (exact comparison).
bool MatricesDiffer(const glm::dmat4& a, const glm::dmat4& b);
