/*
 * Keeps a list of scan volumes under one placement transform, with the state that shows, uploads
 * and plays them. AddVolume uploads at once where a GL context is current and otherwise clears the
 * uploaded flag; the per-frame Update then uploads the set, makes the ray caster, recomputes the
 * centring offset and advances playback. Methods called while the list lock is held take it again,
 * so it has to be re-entrant, and Update takes it inside the update lock, which fixes their order.
 * The current index, upload result and change count are shared by all sets.
 */
#include "volume/VolumeTexture.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/CurrentGLContext.h"

namespace {
std::atomic<int32_t> g_current_volume_index{0};
std::atomic<bool> g_using_volume{true};
std::atomic<int32_t> g_volume_change_count{0};
}  // namespace

int32_t CurrentVolumeIndex() { return g_current_volume_index.load(); }
bool UsingVolume() { return g_using_volume.load(); }
int32_t VolumeChangeCount() { return g_volume_change_count.load(); }
void SetVolumeChangeCount(int32_t value) { g_volume_change_count.store(value); }

bool MatricesDiffer(const glm::dmat4& a, const glm::dmat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (a[c][r] != b[c][r]) return true;
  return false;
}

std::shared_ptr<VolumeTexture> VolumeTexture::Create() {
  return std::shared_ptr<VolumeTexture>(new VolumeTexture());
}

VolumeTexture::VolumeTexture() {
  volumes_.reserve(128);
  ++g_volume_change_count;
}

VolumeTexture::~VolumeTexture() {
  // Takes the list lock, so it has to run before the locks are destroyed.
  ClearVolumes(false);
  ++g_volume_change_count;
  update_lock_.Destroy();
  list_lock_.Destroy();
  transform_lock_.Destroy();
  attachment_lock_.Destroy();
}

void VolumeTexture::AddVolume(const VolumePtr& volume) {
  if (!volume) return;
  ScopedLock lock(list_lock_);
  HideVolumes(false);
  volume->SetParent(std::static_pointer_cast<VolumeParent>(shared_from_this()));
  volume->hidden = false;
  if (platform::IsGLContextCurrent())
    volume->Upload();
  else
    uploaded_.store(false);
  volumes_.push_back(volume);
  // Searches the list, so the volume has to be appended first; otherwise the index would become
  // -1.
  SelectVolume(volume);
  ++g_volume_change_count;
}

void VolumeTexture::ClearVolumes(bool keep_first) {
  ScopedLock lock(list_lock_);
  // With five volumes keep_first leaves one, with none it leaves none. The current index is not
  // touched: an index of 3 stays until GetCurrentVolume finds it outside the list and sets it to
  // -1.
  volumes_.resize(keep_first ? std::min<std::size_t>(volumes_.size(), 1) : 0);
  ++g_volume_change_count;
  if (!keep_first) {
    renderer_.reset();
    reference_extent_ = nullptr;
  }
}

std::vector<VolumeTexture::VolumePtr> VolumeTexture::GetVolumes() {
  ScopedLock lock(list_lock_);
  return volumes_;
}

void VolumeTexture::HideVolumes(bool from_second) {
  const std::vector<VolumePtr> volumes = GetVolumes();
  for (std::size_t i = from_second ? 1 : 0; i < volumes.size(); ++i) {
    ScopedLock lock(list_lock_);
    volumes[i]->hidden = true;
  }
}

void VolumeTexture::ShowVolumes() {
  ScopedLock lock(list_lock_);
  for (const VolumePtr& volume : volumes_) volume->hidden = false;
}

void VolumeTexture::HideVolume(const VolumePtr& volume) {
  ScopedLock lock(list_lock_);
  if (volume) volume->hidden = true;
}

void VolumeTexture::ShowVolume(const VolumePtr& volume) {
  ScopedLock lock(list_lock_);
  if (volume) volume->hidden = false;
}

void VolumeTexture::SelectVolume(const VolumePtr& volume) {
  ScopedLock lock(list_lock_);
  const auto it = std::find(volumes_.begin(), volumes_.end(), volume);
  g_current_volume_index = it == volumes_.end() ? -1 : static_cast<int32_t>(it - volumes_.begin());
}

void VolumeTexture::SetCurrentIndex(int32_t index) {
  ScopedLock lock(list_lock_);
  g_current_volume_index = index;
}

VolumeTexture::VolumePtr VolumeTexture::GetCurrentVolume() {
  ScopedLock lock(list_lock_);
  const int32_t index = g_current_volume_index.load();
  if (index < 0 || index >= static_cast<int32_t>(volumes_.size())) {
    g_current_volume_index = -1;
    return nullptr;
  }
  return volumes_[static_cast<std::size_t>(index)];
}

std::string VolumeTexture::GetName() {
  ScopedLock lock(list_lock_);
  return volumes_.empty() ? "" : volumes_.front()->CacheKey();
}

void VolumeTexture::UploadAll() {
  ScopedLock lock(list_lock_);
  bool all = true;
  for (const VolumePtr& volume : volumes_) {
    volume->SetParent(std::static_pointer_cast<VolumeParent>(shared_from_this()));
    // Upload stands left of && so that it still runs for the volumes after a failed one.
    all = volume->Upload() && all;
  }
  g_using_volume = all;
  ++g_volume_change_count;
  Log(std::string("Using Volume: ") + (all ? "1" : "0"));
  // Set even when a volume failed, so Update does not repeat the upload every frame;
  // ClearUploaded, or AddVolume without a context, asks for it again.
  uploaded_.store(true);
}

void VolumeTexture::RebuildHistograms() {
  ScopedLock lock(list_lock_);
  for (const VolumePtr& volume : volumes_) {
    volume->BuildHistogram();
    volume->BuildBlockList();
  }
}

void VolumeTexture::SaveAlignments() {
  ScopedLock lock(list_lock_);
  for (const VolumePtr& volume : volumes_) volume->SaveAlignment();
}

void VolumeTexture::LoadAlignments() {
  ScopedLock lock(list_lock_);
  for (const VolumePtr& volume : volumes_) volume->LoadAlignment();
}

void VolumeTexture::SetRendererFactory(VolumeRendererFactory factory) {
  ScopedLock lock(update_lock_);
  renderer_factory_ = std::move(factory);
}

void VolumeTexture::Update() {
  ScopedLock lock(update_lock_);
  // Uploading comes first because UploadAll decides g_using_volume, which the next line tests. A
  // factory that returns nullptr is asked again at the next Update.
  if (!uploaded_.load()) UploadAll();
  if (g_using_volume.load() && !renderer_ && renderer_factory_) renderer_ = renderer_factory_(*this);
  if (reference_extent_ != nullptr) {
    const glm::dvec3 size = GetSize();
    // Half the surplus over the reference extent on each axis: a size of 200 against an extent of
    // 300 gives -50.
    centre_offset_ =
        (size - glm::dvec3(reference_extent_[0], reference_extent_[1], reference_extent_[2])) / 2.0;
  } else {
    centre_offset_ = glm::dvec3(0.0);
  }
  if (playing_) AdvancePlayback();
}

void VolumeTexture::AdvancePlayback() {
  const int64_t now = platform::MonotonicMilliseconds();
  // The first call after a rewind starts the timer at now, so the elapsed time is 0 and the
  // starting frame stays for a full period.
  if (!playback_started_) {
    playback_started_ = true;
    last_frame_change_ms_ = now;
  }
  const std::vector<VolumePtr> volumes = GetVolumes();
  // An empty set has no frame to show or advance to.
  if (volumes.empty()) return;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    ScopedLock lock(list_lock_);
    volumes[i]->hidden = i != frame_;
  }
  // At 10 frames per second the period is 100 ms: 100 elapsed milliseconds still wait, 101
  // advance. The hidden flags above were set for the old frame, so the new one appears at the next
  // Update.
  if (static_cast<double>(now - last_frame_change_ms_) <= 1000.0 / frames_per_second_) return;
  frame_ = (frame_ + 1) % static_cast<uint32_t>(volumes.size());
  last_frame_change_ms_ = now;
  // Frame 0 is the source of the copied settings, so it needs no copy itself.
  if (frame_ == 0 || !synchronise_) return;
  const VolumePtr& first = volumes.front();
  const VolumePtr& shown = volumes[frame_];
  shown->scan_threshold = first->scan_threshold;
  shown->band = first->band;
  shown->SetWindowMinimum(first->GetWindowMinimum());
  shown->SetWindowMaximum(first->GetWindowMaximum());
  shown->SetControlPoints(first->GetControlPoints());
  shown->ApplyTransferFunction();
}

glm::dmat4 VolumeTexture::GetTransform() { return LockedCopy(transform_lock_, transform_).matrix; }

void VolumeTexture::SetTransform(const glm::dmat4& transform) {
  ScopedLock lock(transform_lock_);
  transform_.SetMatrix(transform);
}

glm::dmat4 VolumeTexture::GetInverseTransform() {
  return LockedCopy(transform_lock_, transform_).inverse;
}

void VolumeTexture::SetInverseTransform(const glm::dmat4& inverse) {
  ScopedLock lock(transform_lock_);
  transform_.SetInverse(inverse);
}

void VolumeTexture::ResetTransform() {
  translation = glm::dvec3(0.0);
  rotation = glm::dvec3(0.0);
  scale = glm::dvec3(1.0);
  SetTransform(glm::dmat4(1.0));
  ScopedLock lock(list_lock_);
  for (const VolumePtr& volume : volumes_) volume->ResetAlignment();
}

glm::dvec3 VolumeTexture::GetSize() {
  ScopedLock lock(list_lock_);
  if (volumes_.empty()) return glm::dvec3(1.0);
  const BasicVolumeTexture& first = *volumes_.front();
  return {first.dimensions.x * first.spacing.x, first.dimensions.y * first.spacing.y,
          first.dimensions.z * first.spacing.z};
}

glm::dvec3 VolumeTexture::GetMaxSize() {
  ScopedLock lock(list_lock_);
  if (volumes_.empty()) return glm::dvec3(1.0);
  // Each axis is maximised separately, so the result may match no single volume: (200, 100, 50)
  // and (100, 150, 50) give (200, 150, 50).
  glm::dvec3 size(0.0);
  for (const VolumePtr& v : volumes_)
    size = glm::max(size, glm::dvec3(v->dimensions.x * v->spacing.x, v->dimensions.y * v->spacing.y,
                                     v->dimensions.z * v->spacing.z));
  return size;
}

glm::dmat4 VolumeTexture::GetSliceMatrix() {
  glm::dmat4 m = GetInverseTransform();
  // The two translations add up to minus half the reference extent when there is one: size 200 and
  // extent 300 give -100 and then -50, together -150. Without a reference extent the offset is 0
  // and only half the size remains.
  m = glm::translate(m, -GetSize() / 2.0);
  return glm::translate(m, centre_offset_);
}

void VolumeTexture::AddAttachment(const std::shared_ptr<VolumeAttachment>& attachment) {
  if (!attachment) return;
  ScopedLock lock(attachment_lock_);
  attachments_.push_back(attachment);
}

bool VolumeTexture::RemoveAttachment(const std::shared_ptr<VolumeAttachment>& attachment) {
  ScopedLock lock(attachment_lock_);
  // Compares pointers and takes the first match. AddAttachment accepts duplicates, so an
  // attachment added twice is still there once after one removal.
  const auto it = std::find(attachments_.begin(), attachments_.end(), attachment);
  if (it == attachments_.end()) return false;
  attachments_.erase(it);
  return true;
}

void VolumeTexture::ClearAttachments() {
  ScopedLock lock(attachment_lock_);
  attachments_.clear();
}

std::vector<std::shared_ptr<VolumeAttachment>> VolumeTexture::GetAttachments() {
  return LockedCopy(attachment_lock_, attachments_);
}
