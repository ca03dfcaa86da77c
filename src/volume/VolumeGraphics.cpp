#include "volume/VolumeGraphics.h"

#include <atomic>

namespace {
class HeadlessVolumeGraphics final : public VolumeGraphics {
 public:
  bool ShadersEnabled() override { return false; }
  int32_t MaxTextureSize() override { return 0; }
  bool UploadVolumeImage(GLTexture&, const float*, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                         int32_t, StoredSpan) override {
    return false;
  }
  void UploadTransferTable(GLTexture&, const std::vector<TransferEntry>&) override {}
  void RecordBlockList(BlockListRecord&, const BlockListFaces&) override {}
  void ReleaseBlockList(BlockListRecord& record) override { record = BlockListRecord(); }
};

HeadlessVolumeGraphics g_headless;
std::atomic<VolumeGraphics*> g_installed{nullptr};
}  // namespace

VolumeGraphics& TheVolumeGraphics() {
  VolumeGraphics* installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : g_headless;
}

void InstallVolumeGraphics(VolumeGraphics* graphics) {
  g_installed.store(graphics, std::memory_order_release);
}
