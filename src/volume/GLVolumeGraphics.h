// volume/GLVolumeGraphics.h
// The OpenGL implementation of VolumeGraphics, installed by start-up (and by the GL tests):
// 3D textures within the driver's 3D limit, the transfer texture and the block list's vertex
// buffer. GL thread only.
#pragma once

#include "volume/VolumeGraphics.h"

class GLVolumeGraphics final : public VolumeGraphics {
 public:
  bool ShadersEnabled() override;
  int32_t MaxTextureSize() override;
  // Refuses (log line and a message) a side above GL_MAX_3D_TEXTURE_SIZE before anything is made.
  bool UploadVolumeImage(GLTexture& texture, const float* voxels, int32_t width, int32_t height,
                         int32_t depth, uint32_t type, uint32_t format, int32_t internal_format,
                         StoredSpan stored) override;
  void UploadTransferTable(GLTexture& texture, const std::vector<TransferEntry>& table) override;
  void RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) override;
  // Without a current context the buffer went with its context; only the record is emptied.
  void ReleaseBlockList(BlockListRecord& record) override;
};

// Draws the recorded block list's faces (outer_faces: only those no two boxes share) as quads,
// each vertex coloured by its texture coordinate; the current colour is left at the last corner's.
// Client arrays and the array and element buffer bindings are put back.
void DrawBlockList(const BlockListRecord& record, bool outer_faces);

// GL_MAX_3D_TEXTURE_SIZE of the current context; 0 without one.
int32_t Max3DTextureSize();

// The program's one instance.
GLVolumeGraphics& TheGLVolumeGraphics();
