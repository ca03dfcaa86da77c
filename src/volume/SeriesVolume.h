// volume/SeriesVolume.h
// A scan volume filled from an ITK image: the registration's inputs, resampled results and
// difference images. SetImage takes the image's geometry (spacing, size, direction as the inverse
// registration transform), turns its pixels into floats 0..1 and sets the window and scan
// threshold for the pixel type; the name becomes the volume's. The cache key of the new voxels is
// computed when something first reads it (BasicVolumeTexture::CacheKey).
// It also carries attached structures (AttachedStructure.h) whose models it draws with itself.
//
// Held by a std::shared_ptr. Filled on the registration thread, uploaded by the volume set on the
// GL thread; the volume lock guards the transforms, the attachment lock the attachment list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <itkImage.h>

#include "core/LazyLock.h"
#include "volume/AttachedStructure.h"
#include "volume/BasicVolumeTexture.h"

class SeriesVolume : public BasicVolumeTexture {
 public:
  using FloatImage = itk::Image<float, 3>;
  using UnsignedShortImage = itk::Image<uint16_t, 3>;
  using ShortImage = itk::Image<int16_t, 3>;
  using ByteImage = itk::Image<uint8_t, 3>;

  ~SeriesVolume() override;

  const char* GetNameOfClass() const override { return "SeriesVolume"; }

  // Each returns false, changing nothing, for an empty image pointer. The pointer's reference is
  // released on return either way.
  // Float: values outside 0..1, or spread below 0.5, are rescaled to 0..1 first; the range
  // records the spread s before rescaling (s*1000 below 51.2, s*100 below 512, else s).
  virtual bool SetImage(const std::string& name, FloatImage::Pointer image, int32_t rescale_option);
  // Unsigned 16-bit: pixel / 65535; window and threshold from the image's minimum and maximum.
  virtual bool SetImage(const std::string& name, UnsignedShortImage::Pointer image);
  // Signed 16-bit: pixel / 32767; the window minimum is not below 0.
  virtual bool SetImage(const std::string& name, ShortImage::Pointer image);
  // 8-bit: pixel / 255, LUMINANCE8, range 256, threshold 1.
  virtual bool SetImage(const std::string& name, ByteImage::Pointer image);

  // Drawing the attached structures (GL thread), all attributes and the matrix restored after:
  // depth test less-than, the current program's "Opacity", "LeftOpacity" and "RightOpacity" at
  // 0.5, inside the installed structure pass, each non-empty attachment in list order.
  // Under `matrix` with `mode` handed to each structure.
  virtual void DrawSurface(int32_t mode, const glm::dmat4& matrix);
  // Moved by minus half the volume's physical extent, so the models sit on the centred volume.
  virtual void DrawCentred();

  // The list, under the attachment lock. Add appends (an empty pointer is ignored; duplicates
  // stay); Remove drops every entry of that UID keeping the order of the rest.
  virtual void AddAttachment(std::shared_ptr<AttachedStructure> structure);
  virtual void RemoveAttachment(int32_t uid);
  virtual void RemoveAllAttachments();
  std::vector<std::shared_ptr<AttachedStructure>> GetAttachments();

 private:
  // Sets up the state shared by both draws, moves by `move`, runs the pass over each non-empty
  // attachment.
  template <class DrawOne>
  void DrawAttachments(const glm::dvec3& move, DrawOne draw_one);

  LazyLock attachment_lock_;
  std::vector<std::shared_ptr<AttachedStructure>> attachments_;
};
