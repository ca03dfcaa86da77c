// A stand-in for the GL side of the volumes: a chosen texture limit, uploads that succeed (or
// not) and are counted, and the block list's faces kept. Installed for its lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include "volume/BlockFaces.h"
#include "volume/VolumeBlockNode.h"
#include "volume/VolumeGraphics.h"

// Records what volume code asks of its graphics layer, so a test can set the public fields, run
// that code and read the results back. The counters only grow, while the last-seen values are
// overwritten by the next call of their kind. Block boxes come in separately, through a sink that
// keeps them in arrival order.
struct Box {
  float lo[3], hi[3];
};

class BoxCollector : public BlockBoxSink {
 public:
  void AddBox(const BlockCorners& corners) override {
    // Corners 0 and 7 are taken as lo and hi without sorting, so the caller's corner order decides
    // which is which.
    boxes.push_back({{corners[0][0], corners[0][1], corners[0][2]},
                     {corners[7][0], corners[7][1], corners[7][2]}});
  }
  std::vector<Box> boxes;
};

class FakeVolumeGraphics : public VolumeGraphics {
 public:
  explicit FakeVolumeGraphics(int32_t max_texture_size = 8192)
      : max_texture_size(max_texture_size) {
    InstallVolumeGraphics(this);
  }
  // Installs null, not whatever was there before, so the lifetimes of two fakes should not
  // overlap.
  ~FakeVolumeGraphics() override { InstallVolumeGraphics(nullptr); }

  bool ShadersEnabled() override { return shaders_enabled; }
  int32_t MaxTextureSize() override { return max_texture_size; }
  bool UploadVolumeImage(GLTexture&, const float* voxels, int32_t, int32_t, int32_t, uint32_t,
                         uint32_t, int32_t, StoredSpan stored) override {
    // Counted before the result is chosen, so refused uploads count too.
    ++volume_uploads;
    last_stored = stored;
    uploaded_with_data = voxels != nullptr;
    return upload_succeeds;
  }
  void UploadTransferTable(GLTexture&, const std::vector<TransferEntry>& table) override {
    ++table_uploads;
    last_table_size = table.size();
  }
  void RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) override {
    // Any nonzero id marks the record as filled; ReleaseBlockList counts only records whose buffer
    // is nonzero.
    if (record.buffer == 0) record.buffer = 77;
    if (record.index_buffer == 0) record.index_buffer = 78;
    record.face_count = faces.face_count;
    record.outer_face_count = faces.outer_face_count;
    block_list = faces;
    ++block_lists;
  }
  void ReleaseBlockList(BlockListRecord& record) override {
    if (record.buffer != 0) ++released_lists;
    record = BlockListRecord();
  }

  int32_t max_texture_size;
  bool shaders_enabled = false;
  bool upload_succeeds = true;
  int volume_uploads = 0, table_uploads = 0, block_lists = 0, released_lists = 0;
  bool uploaded_with_data = false;
  StoredSpan last_stored;
  std::size_t last_table_size = 0;
  BlockListFaces block_list;  // the last one recorded
};
