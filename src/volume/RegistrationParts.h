// volume/RegistrationParts.h
// The pieces every registration stage is built from: the deep image copy a run registers,
// the moments initializer of the centred transforms and the Mattes mutual-information metric.
// Any thread; the ITK objects are reference-counted and released with their last pointer.
#pragma once

#include <itkCenteredTransformInitializer.h>
#include <itkImage.h>
#include <itkMattesMutualInformationImageToImageMetric.h>

using RegistrationImage = itk::Image<float, 3>;
using MattesMetric = itk::MattesMutualInformationImageToImageMetric<RegistrationImage, RegistrationImage>;

// The seed of every metric's sample selection, so that two runs sample the same voxels.
inline constexpr int kRegistrationSeed = 76926294;

// Target := a copy of the source's largest region, pixels in region order, with its spacing,
// direction and origin.
void CopyImage(const RegistrationImage& source, RegistrationImage& target);
RegistrationImage::Pointer CopyOf(const RegistrationImage& source);

// Centre := the fixed image's centre of mass, translation := the moving image's centre of mass
// minus it; the transform's matrix stays.
template <class Transform>
void InitializeCenteredTransform(Transform* transform, const RegistrationImage* fixed,
                                 const RegistrationImage* moving) {
  using Initializer = itk::CenteredTransformInitializer<Transform, RegistrationImage, RegistrationImage>;
  auto initializer = Initializer::New();
  initializer->SetTransform(transform);
  initializer->SetFixedImage(fixed);
  initializer->SetMovingImage(moving);
  initializer->MomentsOn();
  initializer->InitializeTransform();
}

// Seeds the metric's own sample selection (and ITK's global generator) with kRegistrationSeed,
// gives it RegistrationWorkUnits() work units and holds its samples to RegistrationSampleLimit().
void ApplyRunSettings(MattesMetric& metric);
// 128 bins, 100000 fixed-image samples taken where the fixed image is at least 0.04, gradients
// computed; then the run settings above.
MattesMetric::Pointer CreateMattesMetric();
