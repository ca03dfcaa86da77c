#include "volume/BasicVolumeTexture.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "core/Log.h"
#include "core/ParallelFor.h"
#include "core/SHA1.h"
#include "core/StringHelpers.h"
#include "volume/BlockFaces.h"
#include "volume/VolumeGraphics.h"

namespace {
// Leaf widths of the block tree: 8 voxels along x and y, 4 along z.
constexpr int32_t kLeafWidthXY = 8;
constexpr int32_t kLeafWidthZ = 4;

int64_t VoxelCountOf(const Vector3i& d) {
  return static_cast<int64_t>(d.x) * static_cast<int64_t>(d.y) * static_cast<int64_t>(d.z);
}
}  // namespace

BasicVolumeTexture::BasicVolumeTexture() { UpdateCorners(); }

BasicVolumeTexture::~BasicVolumeTexture() {
  TheVolumeGraphics().ReleaseBlockList(block_list_);
  block_tree_.Clear();
  lock_.Destroy();
}

void BasicVolumeTexture::ResizeVoxels() {
  // 32-bit arithmetic as the grid is stored; a negative or overflowing count leaves no voxels.
  const int64_t count = VoxelCountOf(dimensions);
  voxels.resize(count > 0 && count <= INT32_MAX ? static_cast<std::size_t>(count) : 0, 0.0f);
}

bool BasicVolumeTexture::Upload() {
  if (uploaded_) return true;
  ScopedLock lock(lock_);
  if (dimensions.x <= 0 || dimensions.y <= 0 || dimensions.z <= 0) return false;

  const int64_t count = VoxelCountOf(dimensions);
  const bool mismatched = !voxels.empty() && static_cast<int64_t>(voxels.size()) != count;
  // The key names the volume's alignment file: it is taken from the voxels before they go.
  if (!keep_voxels || mismatched) CacheKey();
  if (mismatched) {
    // Uploading would read past the voxels; the texture is made without data instead.
    LOG_FAILURE("BasicVolumeTexture::Upload",
                FormatString("%s: %zu voxels for %d x %d x %d", name.c_str(), voxels.size(),
                             dimensions.x, dimensions.y, dimensions.z));
    std::vector<float>().swap(voxels);
  }
  VolumeGraphics& graphics = TheVolumeGraphics();
  // Without programs the texels are drawn as stored: they are stored across the value span, which
  // the programs' table lookup spans too.
  StoredSpan stored;
  if (!graphics.ShadersEnabled()) GetValueSpan(stored.low, stored.high);
  BlockListFaces faces;
  // One block over the whole box: nothing is skipped as empty.
  const auto whole_box = [&] {
    const float one = 1.0f;
    block_tree_.BuildRoot(VoxelGrid{&one, 1, 1, 1}, 1, 1, 1);
    faces = ClassifiedBlockFaces();
  };
  if (voxels.empty()) {
    uploaded_ =
        graphics.UploadVolumeImage(volume_texture_, nullptr, dimensions.x, dimensions.y,
                                   dimensions.z, static_cast<uint32_t>(pixel_type),
                                   static_cast<uint32_t>(pixel_format), internal_format, stored);
    whole_box();
    if (uploaded_) BuildHistogram();
  } else {
    // The block tree, its block list and the histogram only read the voxels: a helper thread
    // makes them while the driver takes the voxels on this one, the longest step of an upload.
    // This thread touches neither the tree nor the window until the join.
    const int32_t bins = HistogramBinCount();
    Histogram counted;
    bool scan_ran_out = false;
    const auto scan_voxels = [&] {
      try {
        block_tree_.BuildRoot(VoxelGrid{voxels.data(), dimensions.x, dimensions.y, dimensions.z},
                              BlockTreeDepth(dimensions.x, kLeafWidthXY),
                              BlockTreeDepth(dimensions.y, kLeafWidthXY),
                              BlockTreeDepth(dimensions.z, kLeafWidthZ));
        faces = ClassifiedBlockFaces();
        counted = HistogramOfVoxels(bins);
      } catch (const std::bad_alloc&) {
        scan_ran_out = true;
      }
    };
    std::thread scan;
    try {
      scan = std::thread(scan_voxels);
    } catch (const std::system_error&) {
      scan_voxels();  // no helper to spare: this thread scans before it uploads
    }
    uploaded_ =
        graphics.UploadVolumeImage(volume_texture_, voxels.data(), dimensions.x, dimensions.y,
                                   dimensions.z, static_cast<uint32_t>(pixel_type),
                                   static_cast<uint32_t>(pixel_format), internal_format, stored);
    if (scan.joinable()) scan.join();
    if (scan_ran_out) {
      // The voxels reached the driver all the same: the volume is drawn, only slower.
      LOG_FAILURE(
          "BasicVolumeTexture::Upload",
          name +
              ": memory ran out while its empty blocks and its histogram were found; it is drawn "
              "without them");
      whole_box();
    } else if (uploaded_) {
      histogram_ = std::move(counted);
    }
  }

  extents_ = {dimensions.x * spacing.x, dimensions.y * spacing.y, dimensions.z * spacing.z};
  const double length =
      std::sqrt(extents_.x * extents_.x + extents_.y * extents_.y + extents_.z * extents_.z);
  direction_ = {extents_.x / length, extents_.y / length, extents_.z / length};
  largest_extent_ = std::max({extents_.x, extents_.y, extents_.z});

  if (graphics.ShadersEnabled()) {
    BuildTransferTexture();
    graphics.RecordBlockList(block_list_, faces);
    if (ShaderSlots().empty()) FillShaderSlots();
    SetShaderSlot(shader_slot_);
  } else if (uploaded_) {
    graphics.RecordBlockList(block_list_, faces);
  }
  if (!keep_voxels) std::vector<float>().swap(voxels);
  return uploaded_;
}

void BasicVolumeTexture::BuildHistogram() { histogram_ = HistogramOfVoxels(HistogramBinCount()); }

int32_t BasicVolumeTexture::HistogramBinCount() {
  return range >= 2 ? range : TheVolumeGraphics().MaxTextureSize() / 2;
}

Histogram BasicVolumeTexture::HistogramOfVoxels(int32_t bins) {
  const int32_t channels = ChannelCountOfFormat(internal_format);
  // The bins span the value span, as the transfer table does: a bin's bar sits where the editor
  // draws its value, coloured by the table entry of that value.
  float low = 0, high = 1;
  GetValueSpan(low, high);
  Histogram counted = histogram_;
  const std::size_t threads = std::max<std::size_t>(ParallelThreads() - 1, 1);
  if (channels > 0)
    counted.BuildOver(low, high, bins, voxels.data(), voxels.size(), channels, range > 1, threads);
  return counted.DisplayForm();
}

void BasicVolumeTexture::BuildBlockList() {
  TheVolumeGraphics().RecordBlockList(block_list_, ClassifiedBlockFaces());
}

BlockListFaces BasicVolumeTexture::ClassifiedBlockFaces() {
  // The window's top is the span's high end: a CT's dense blocks lie far above 1.
  float low = 0, high = 1;
  GetValueSpan(low, high);
  block_tree_.Classify(kBlockListBudget, scan_threshold, high);
  return BlockListFacesOf(block_tree_, kBlockListBudget);
}

void BasicVolumeTexture::ResetAlignment() {
  ScopedLock lock(lock_);
  translation = {};
  rotation = {};
  scale = {1, 1, 1};
  SetRegistrationTransform(glm::dmat4(1.0));
}

void BasicVolumeTexture::UpdateCorners() {
  ScopedLock lock(lock_);
  for (int c = 0; c < 8; ++c)
    corners_[c] = registration_.inverse * glm::dvec4(c & 1, (c >> 1) & 1, (c >> 2) & 1, 1.0);
}

void BasicVolumeTexture::ApplyTransferFunction() {
  BuildTransferTexture();
  BuildBlockList();
}

void BasicVolumeTexture::BuildTransferTexture() {
  SetTableSize(histogram_.BinCount() > 0 ? static_cast<uint32_t>(histogram_.BinCount()) : 0);
  BuildTransferTable();
}

std::string BasicVolumeTexture::ComputeCacheKey() {
  ScopedLock lock(lock_);
  if (cache_key.empty()) {
    SHA1 digest;
    digest.Update(voxels.data(), voxels.size() * sizeof(float));
    digest.Final();
    cache_key = digest.HexDigest();
  }
  cache_key_deferred_ = false;
  return cache_key;
}

void BasicVolumeTexture::DeferCacheKey() {
  ScopedLock lock(lock_);
  cache_key.clear();
  cache_key_deferred_ = true;
}

std::string BasicVolumeTexture::CacheKey() {
  ScopedLock lock(lock_);
  return cache_key_deferred_ ? ComputeCacheKey() : cache_key;
}

void BasicVolumeTexture::SetRegistrationTransform(const glm::dmat4& m) {
  ScopedLock lock(lock_);
  registration_.SetMatrix(m);
}

void BasicVolumeTexture::SetRegistrationMatrix(const glm::dmat4& m) {
  ScopedLock lock(lock_);
  registration_.SetInverse(m);
}

glm::dmat4 BasicVolumeTexture::GetInverseRegistrationTransform() {
  return LockedCopy(lock_, registration_).inverse;
}

glm::dmat4 BasicVolumeTexture::GetRegistrationMatrix() {
  return LockedCopy(lock_, registration_).matrix;
}

glm::dmat4 BasicVolumeTexture::GetTextureMatrix() {
  const glm::dmat4 s =
      glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 / extents_.x, 1.0 / extents_.y, 1.0 / extents_.z));
  const glm::dmat4 t =
      glm::translate(glm::dmat4(1.0), glm::dvec3(extents_.x / 2, extents_.y / 2, extents_.z / 2));
  return s * t * GetInverseRegistrationTransform();
}
