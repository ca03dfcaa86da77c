// volume/ImageRegistration.h
// The three registration stages between two scan volumes' images, all with Mattes mutual
// information: a translation, a versor rigid transform about the fixed image's centre of mass,
// and an affine transform over three resolution levels. Each stage registers the two images it is
// given, which it only reads and which must not change while it runs (the run hands the stages
// its own snapshot of the volumes' voxels), pushes its matrices to the moving volume as it
// iterates (RegistrationObservers.h), and at the end adds two result volumes to the moving
// volume's set: the moving image resampled onto the fixed grid and fixed - resampled.
//
// A stage whose ITK run throws writes "ExceptionObject caught !" and the exception to the standard
// error (the affine stage: output) stream, logs which stage failed, puts the moving volume's
// matrix back as it was before the stage and adds no volumes. A moving volume that no set holds:
// nothing at all. Run on the registration worker; the volume and set locks guard what they share.
#pragma once

#include <memory>

#include <itkAffineTransform.h>
#include <itkTranslationTransform.h>

#include "volume/RegistrationParts.h"

class BasicVolumeTexture;

using TranslationTransform = itk::TranslationTransform<double, 3>;
using AffineTransform = itk::AffineTransform<double, 3>;

// Adds "Resampled Moving Image Affine" and "Image Differences" (rescaled to 0..1); the moving
// volume ends at the final translation. The final transform, or nullptr when the stage failed.
TranslationTransform::Pointer RegisterTranslation(const RegistrationImage::Pointer& fixed,
                                                  const RegistrationImage::Pointer& moving,
                                                  const std::shared_ptr<BasicVolumeTexture>& volume);
// Starts at the moments' translation, no rotation. Adds "Resampled Moving Image" and the unscaled
// "Image Differences"; the moving volume keeps the last iteration's matrix. False when it failed.
bool RegisterVersorRigid(const RegistrationImage::Pointer& fixed,
                         const RegistrationImage::Pointer& moving,
                         const std::shared_ptr<BasicVolumeTexture>& volume);
// Starts at the moving volume's matrix with the moments' centre and translation; three levels.
// Adds "Resampled Moving Image Affine" and "Image Differences" (0..1); the moving volume ends at the
// final affine matrix. The final transform, or nullptr when the stage failed.
AffineTransform::Pointer RegisterAffineMultiResolution(const RegistrationImage::Pointer& fixed,
                                                       const RegistrationImage::Pointer& moving,
                                                       const std::shared_ptr<BasicVolumeTexture>& volume);
