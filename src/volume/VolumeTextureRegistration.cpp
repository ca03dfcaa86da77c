// The set's registration runs: the three stages between two of its volumes, or the versor stage
// alone onto its first volume, each with its progress form.
#include <string>

#include "core/LazyLock.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "volume/ImageRegistration.h"
#include "volume/RegistrationProgress.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace {
// A copy of the volume's voxels as an image, taken under the volume lock: the run's stages read it
// while the volume itself may change. Logs and gives nullptr when the volume no longer holds them.
VolumeImage::Pointer ImageToRegister(const VolumeTexture::VolumePtr& volume, const char* role) {
  ScopedLock lock(volume->Lock());
  VolumeImage::Pointer image = MakeVolumeImage(volume);
  if (image) image = CopyOf(*image);
  if (!image)
    LogTagged("VolumeTexture::RunRegistration",
              FormatString("%s volume \"%s\" holds no voxels for %d x %d x %d; not registered", role,
                           volume->name.c_str(), volume->dimensions.x, volume->dimensions.y,
                           volume->dimensions.z));
  return image;
}

// Loads both images; false (logged) when either volume has lost its voxels.
bool LoadImages(RegistrationProgress& progress, const VolumeTexture::VolumePtr& fixed_volume,
                const VolumeTexture::VolumePtr& moving_volume, VolumeImage::Pointer& fixed,
                VolumeImage::Pointer& moving) {
  progress.SetMessage("Loading Fixed");
  fixed = ImageToRegister(fixed_volume, "Fixed");
  progress.SetMessage("Loading Moving");
  moving = ImageToRegister(moving_volume, "Moving");
  return fixed && moving;
}

void EndRun(RegistrationProgress& progress) {
  progress.SetMessage("Done");
  progress.Hide();
  LogEnd("Stopping Rigid registration");
}
}  // namespace

void VolumeTexture::RunRegistration(int32_t fixed_index, int32_t moving_index) {
  const std::vector<VolumePtr> volumes = GetVolumes();
  const auto count = static_cast<int32_t>(volumes.size());
  if (count < 2 || fixed_index < 0 || moving_index < 0 || fixed_index >= count || moving_index >= count)
    return;
  const VolumePtr& moving_volume = volumes[moving_index];

  LogBegin("Starting Rigid registration");
  RegistrationProgress progress;
  VolumeImage::Pointer fixed, moving;
  if (LoadImages(progress, volumes[fixed_index], moving_volume, fixed, moving)) {
    progress.SetMessage("Registering Translation");
    RegisterTranslation(fixed, moving, moving_volume);
    progress.SetMessage("Registering Versor");
    RegisterVersorRigid(fixed, moving, moving_volume);
    progress.SetMessage("Affine Registering");
    RegisterAffineMultiResolution(fixed, moving, moving_volume);
  }
  EndRun(progress);
}

void VolumeTexture::RunVersorRegistration(const VolumePtr& moving_volume) {
  const std::vector<VolumePtr> volumes = GetVolumes();
  if (volumes.size() < 2 || !moving_volume || moving_volume == volumes[0]) return;

  LogBegin("Starting Rigid registration");
  RegistrationProgress progress;
  VolumeImage::Pointer fixed, moving;
  if (LoadImages(progress, volumes[0], moving_volume, fixed, moving)) {
    SetInverseTransform(glm::dmat4(1.0));
    volumes[0]->SetRegistrationMatrix(glm::dmat4(1.0));
    moving_volume->SetRegistrationMatrix(glm::dmat4(1.0));
    progress.SetMessage("Registering Versor");
    RegisterVersorRigid(fixed, moving, moving_volume);
  }
  EndRun(progress);
}
