// volume/VolumeGraphics.h
// What the scan volumes need of the graphics card, behind one interface so that the volume data
// (voxels, transfer table, histogram, block tree, files) builds and tests without an OpenGL
// context. The GL layer installs its implementation once at start-up; until then, and in headless
// tests, the built-in stand-in answers: texture limit 0, nothing uploaded, nothing recorded.
//
// Thread: the implementation's calls run on the thread that owns the OpenGL context; the volumes
// call them only from their GL-thread operations (Upload, the table builds, BuildBlockList).
// The block list's faces are made before, off the GL thread where the upload can.
#pragma once

#include <cstdint>
#include <vector>

class GLTexture;
struct BlockListFaces;

// One entry of a transfer table: red, green, blue and alpha, 0..1.
struct TransferEntry {
  float r = 0, g = 0, b = 0, a = 0;
};

// A block list on the graphics card: a vertex buffer of its distinct corners and an index buffer
// of every face's four corners, then the outer faces', and what drawing needs besides. Held by its
// volume; 0 and empty until recorded.
struct BlockListRecord {
  uint32_t buffer = 0;  // the corners
  uint32_t index_buffer = 0;
  int32_t face_count = 0;
  int32_t outer_face_count = 0;
  // The last corner of each part: the current colour a part leaves behind, as drawing its faces
  // one vertex at a time would.
  float last_corner[3] = {};
  float last_outer_corner[3] = {};
};

// The values a volume upload stores as 0..1 (low as 0, high as 1); the default stores them as
// they are. Volumes drawn without programs are stored across their value span.
struct StoredSpan {
  float low = 0, high = 1;
};

class VolumeGraphics {
 public:
  virtual ~VolumeGraphics() = default;

  // Whether GLSL programs may be used; an upload then also builds the transfer table.
  virtual bool ShadersEnabled() = 0;
  // GL_MAX_TEXTURE_SIZE; 0 while no context has answered (never read without a current context).
  virtual int32_t MaxTextureSize() = 0;
  // The voxels (x fastest) into the 3D texture record, stored across stored; voxels null
  // allocates the texture without data. True when the texture holds the requested size.
  virtual bool UploadVolumeImage(GLTexture& texture, const float* voxels, int32_t width,
                                 int32_t height, int32_t depth, uint32_t type, uint32_t format,
                                 int32_t internal_format, StoredSpan stored) = 0;
  // The table as a table.size() x 1 RGBA float 2D texture, internal format RGBA16, clamped to edge.
  virtual void UploadTransferTable(GLTexture& texture, const std::vector<TransferEntry>& table) = 0;
  // Puts the block list on the card in record (a record without buffers gets them). The faces are
  // made beforehand, on any thread (BlockListFacesOf): only the copy to the card is GL work.
  virtual void RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) = 0;
  // Deletes what RecordBlockList made and empties the record.
  virtual void ReleaseBlockList(BlockListRecord& record) = 0;
};

// The installed implementation, or the headless stand-in when none is installed.
VolumeGraphics& TheVolumeGraphics();
// Not owned; it must outlive every volume. nullptr puts the headless stand-in back.
void InstallVolumeGraphics(VolumeGraphics* graphics);
