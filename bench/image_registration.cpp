// Each registration stage on 64^3 and 128^3 smooth-blob phantoms (the moving one shifted by
// (6, -4, 2) mm and turned 5 degrees about an oblique axis), beside a plain ITK program that runs
// the same stage with the same parameters, seed and work units on the same images: registration,
// resampling and difference image, without the program's image copies, volume matrices, log lines
// and result volumes. Printed as time ratios against the target: within 1.1 times ITK.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <itkImageRegistrationMethod.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkMersenneTwisterRandomVariateGenerator.h>
#include <itkMultiResolutionImageRegistrationMethod.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkResampleImageFilter.h>
#include <itkSubtractImageFilter.h>
#include <itkVersorRigid3DTransform.h>
#include <itkVersorRigid3DTransformOptimizer.h>

#include "RatioReporter.h"
#include "phantoms/Phantoms.h"
#include "volume/ImageRegistration.h"
#include "volume/RegistrationObservers.h"
#include "volume/RegistrationSettings.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr uint32_t kWorkUnits = 4;

std::shared_ptr<BasicVolumeTexture> Phantom(int32_t size, bool moving) {
  const double spacing = 96.0 / size;
  phantoms::AffinePlacement placement;
  if (moving) {
    const glm::dmat4 turn = glm::rotate(glm::dmat4(1.0), glm::radians(5.0), glm::normalize(glm::dvec3(1, 2, 2)));
    const double shift[3] = {6, -4, 2};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) placement.matrix[row][column] = turn[column][row];
      placement.shift[row] = shift[row] / spacing;
    }
  }
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {size, size, size};
  volume->spacing = {spacing, spacing, spacing};
  volume->voxels = phantoms::SmoothBlobs(size, size, size, placement).voxels;
  volume->keep_voxels = true;
  return volume;
}

// A fresh set of the two phantoms for each run (each run adds its result volumes to it).
struct Pair {
  std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
  std::shared_ptr<BasicVolumeTexture> fixed, moving;
  explicit Pair(int32_t size) : fixed(Phantom(size, false)), moving(Phantom(size, true)) {
    set->AddVolume(fixed);
    set->AddVolume(moving);
  }
};

enum Stage { kTranslation, kVersor, kAffine };

void Ours(benchmark::State& state, Stage stage) {
  const auto size = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Pair pair(size);
    const auto fixed = MakeVolumeImage(pair.fixed), moving = MakeVolumeImage(pair.moving);
    state.ResumeTiming();
    if (stage == kTranslation) RegisterTranslation(fixed, moving, pair.moving);
    if (stage == kVersor) RegisterVersorRigid(fixed, moving, pair.moving);
    if (stage == kAffine) RegisterAffineMultiResolution(fixed, moving, pair.moving);
  }
}

// --- The plain ITK program ---
using Image = RegistrationImage;
using Interpolator = itk::LinearInterpolateImageFunction<Image, double>;

MattesMetric::Pointer Metric(bool configured) {
  auto metric = MattesMetric::New();
  if (configured) {
    metric->SetNumberOfHistogramBins(128);
    metric->SetNumberOfSpatialSamples(100000);
    metric->SetFixedImageSamplesIntensityThreshold(0.04f);
    metric->SetComputeGradient(true);
  }
  itk::Statistics::MersenneTwisterRandomVariateGenerator::GetInstance()->SetSeed(kRegistrationSeed);
  metric->ReinitializeSeed(kRegistrationSeed);
  metric->GetThreader()->SetMaximumNumberOfThreads(kWorkUnits);
  metric->GetThreader()->SetNumberOfWorkUnits(kWorkUnits);
  metric->SetNumberOfWorkUnits(kWorkUnits);
  return metric;
}

template <class Transform>
void ResampleAndSubtract(const Image::Pointer& fixed, const Image::Pointer& moving, Transform* transform,
                         float outside) {
  auto resample = itk::ResampleImageFilter<Image, Image>::New();
  resample->SetTransform(transform);
  resample->SetInput(moving);
  resample->UseReferenceImageOn();
  resample->SetReferenceImage(fixed);
  resample->SetDefaultPixelValue(outside);
  auto subtract = itk::SubtractImageFilter<Image, Image, Image>::New();
  subtract->SetInput1(fixed);
  subtract->SetInput2(resample->GetOutput());
  subtract->Update();
}

template <class Registration, class Transform, class Optimizer>
void Run(Registration* registration, const Image::Pointer& fixed, const Image::Pointer& moving,
         Transform* transform, Optimizer* optimizer, MattesMetric* metric) {
  registration->SetMetric(metric);
  registration->SetOptimizer(optimizer);
  registration->SetTransform(transform);
  registration->SetInterpolator(Interpolator::New());
  registration->SetFixedImage(fixed);
  registration->SetMovingImage(moving);
  registration->SetFixedImageRegion(fixed->GetBufferedRegion());
  registration->SetInitialTransformParameters(transform->GetParameters());
  registration->Update();
  transform->SetParameters(registration->GetLastTransformParameters());
}

void ItkTranslation(const Image::Pointer& fixed, const Image::Pointer& moving) {
  auto transform = TranslationTransform::New();
  transform->SetIdentity();
  auto optimizer = itk::RegularStepGradientDescentOptimizer::New();
  optimizer->SetMaximumStepLength(5.0);
  optimizer->SetMinimumStepLength(0.0001);
  optimizer->SetNumberOfIterations(2048);
  auto registration = itk::ImageRegistrationMethod<Image, Image>::New();
  registration->SetNumberOfWorkUnits(kWorkUnits);
  auto metric = Metric(true);
  Run(registration.GetPointer(), fixed, moving, transform.GetPointer(), optimizer.GetPointer(), metric.GetPointer());
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.1f);
}

void ItkVersor(const Image::Pointer& fixed, const Image::Pointer& moving) {
  using Transform = itk::VersorRigid3DTransform<double>;
  auto transform = Transform::New();
  transform->SetIdentity();
  InitializeCenteredTransform(transform.GetPointer(), fixed.GetPointer(), moving.GetPointer());
  auto optimizer = itk::VersorRigid3DTransformOptimizer::New();
  itk::VersorRigid3DTransformOptimizer::ScalesType scales(6);
  for (unsigned i = 0; i < 6; ++i) scales[i] = i < 3 ? 1.0 : 0.0001;
  optimizer->SetScales(scales);
  optimizer->SetGradientMagnitudeTolerance(1e-35);
  optimizer->SetMaximumStepLength(0.1);
  optimizer->SetMinimumStepLength(0.000001);
  optimizer->SetNumberOfIterations(4096);
  auto registration = itk::ImageRegistrationMethod<Image, Image>::New();
  registration->SetNumberOfWorkUnits(kWorkUnits);
  auto metric = Metric(false);
  Run(registration.GetPointer(), fixed, moving, transform.GetPointer(), optimizer.GetPointer(), metric.GetPointer());
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.0f);
}

void ItkAffine(const Image::Pointer& fixed, const Image::Pointer& moving) {
  auto transform = AffineTransform::New();
  transform->SetIdentity();
  InitializeCenteredTransform(transform.GetPointer(), fixed.GetPointer(), moving.GetPointer());
  auto optimizer = itk::RegularStepGradientDescentOptimizer::New();
  itk::RegularStepGradientDescentOptimizer::ScalesType scales(12);
  for (unsigned i = 0; i < 12; ++i) scales[i] = i < 9 ? 1.0 : 0.000001;
  optimizer->SetScales(scales);
  optimizer->SetMaximumStepLength(1.0);
  optimizer->SetMinimumStepLength(0.0001);
  optimizer->SetNumberOfIterations(4096);
  optimizer->SetRelaxationFactor(0.8);
  optimizer->MinimizeOn();
  auto registration = itk::MultiResolutionImageRegistrationMethod<Image, Image>::New();
  registration->SetNumberOfLevels(3);
  // The same step lengths per level as the program's (its level observer logs one line per level).
  registration->AddObserver(itk::IterationEvent(), MultiResolutionCommand::New());
  auto metric = Metric(true);
  Run(registration.GetPointer(), fixed, moving, transform.GetPointer(), optimizer.GetPointer(), metric.GetPointer());
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.1f);
}

void Itk(benchmark::State& state, Stage stage) {
  const auto size = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Pair pair(size);
    const auto fixed = MakeVolumeImage(pair.fixed), moving = MakeVolumeImage(pair.moving);
    state.ResumeTiming();
    if (stage == kTranslation) ItkTranslation(fixed, moving);
    if (stage == kVersor) ItkVersor(fixed, moving);
    if (stage == kAffine) ItkAffine(fixed, moving);
  }
}

BENCHMARK_CAPTURE(Ours, Translation, kTranslation)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Itk, Translation, kTranslation)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Ours, Versor, kVersor)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Itk, Versor, kVersor)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Ours, Affine, kAffine)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Itk, Affine, kAffine)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetRegistrationThreads(kWorkUnits);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (time, lower is better; the stage against plain ITK, %u work units):\n", kWorkUnits);
  for (const char* stage : {"Translation", "Versor", "Affine"})
    for (const char* size : {"64", "128"}) {
      const std::string ours = std::string("Ours/") + stage + "/" + size;
      const std::string itk = std::string("Itk/") + stage + "/" + size;
      const std::string what = std::string(stage) + " " + size + "^3 / ITK";
      reporter.PrintTimeRatio(what.c_str(), ours.c_str(), itk.c_str(), 1.1);
    }
  benchmark::Shutdown();
  return 0;
}
