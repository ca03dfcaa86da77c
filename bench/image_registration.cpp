// Each registration stage on 64^3 and 128^3 smooth-blob phantoms (the moving one shifted by
// (6, -4, 2) mm and turned 5 degrees about an oblique axis), beside a plain ITK program that runs
// the same stage with the same parameters, seed and work units on the same images: registration,
// resampling and difference image (rescaled as the stage rescales it), without the program's
// volume matrices, log lines and result volumes. Both sides register images made before the timing
// starts: the program's run copies the two volumes' voxels once for its three stages, as it makes
// them, and a stage itself copies nothing. Each is run several times (the short 64^3 stages more
// often: their single runs spread most), ours and ITK's in turn, and the fastest run of each
// counts, so that a busy machine's slow moments do not decide the ratio. Printed as time ratios,
// each with the ratio of the fastest runs in processor time of the whole process, which the
// machine's other work moves less. Beside them, the median over the repetitions of ours / ITK's
// run of the same repetition (wall and processor time), which carries the verdict against the
// target (within 1.1 times ITK): the two runs of a pair follow each other, so the machine's load,
// which drifts over seconds, weighs on both alike, and one lucky or unlucky run cannot move the
// median as it moves a fastest run.
// Before each run the allocator hands its free memory back to the system, as a plain ITK program
// starts with a fresh heap: otherwise a run found warm pages or none depending on what the run
// before it (ours or ITK's, another stage) left, and the first of each pair paid for the other's.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <itkImageRegistrationMethod.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkMersenneTwisterRandomVariateGenerator.h>
#include <itkMultiResolutionImageRegistrationMethod.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itkResampleImageFilter.h>
#include <itkSubtractImageFilter.h>
#include <itkVersorRigid3DTransform.h>
#include <itkVersorRigid3DTransformOptimizer.h>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "phantoms/Phantoms.h"
#include "volume/ImageRegistration.h"
#include "volume/RegistrationObservers.h"
#include "volume/RegistrationSettings.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr uint32_t kWorkUnits = 4;
int RepetitionsFor(int size) { return size <= 64 ? 21 : 5; }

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
    malloc_trim(0);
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

// The stage's two result images: the resampled moving image and the difference, rescaled to 0..1
// where the stage asks for it.
template <class Transform>
void ResampleAndSubtract(const Image::Pointer& fixed, const Image::Pointer& moving, Transform* transform,
                         float outside, bool rescale_difference) {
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
  if (rescale_difference) {
    auto rescale = itk::RescaleIntensityImageFilter<Image, Image>::New();
    rescale->SetInput(subtract->GetOutput());
    rescale->SetOutputMinimum(0.0f);
    rescale->SetOutputMaximum(1.0f);
    rescale->Update();
  }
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
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.1f, true);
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
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.0f, false);
}

void ItkAffine(const Image::Pointer& fixed, const Image::Pointer& moving) {
  auto transform = AffineTransform::New();
  transform->SetIdentity();
  InitializeCenteredTransform(transform.GetPointer(), fixed.GetPointer(), moving.GetPointer());
  // The stage keeps the moments' centre but starts from the volume's matrix (here the identity).
  transform->SetTranslation(AffineTransform::OutputVectorType(0.0));
  auto optimizer = itk::RegularStepGradientDescentOptimizer::New();
  itk::RegularStepGradientDescentOptimizer::ScalesType scales(12);
  for (unsigned i = 0; i < 12; ++i) scales[i] = i < 9 ? 1.0 : 0.001;  // the stage's translation weight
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
  ResampleAndSubtract(fixed, moving, transform.GetPointer(), 0.1f, true);
}

void Itk(benchmark::State& state, Stage stage) {
  const auto size = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Pair pair(size);
    const auto fixed = MakeVolumeImage(pair.fixed), moving = MakeVolumeImage(pair.moving);
    malloc_trim(0);
    state.ResumeTiming();
    if (stage == kTranslation) ItkTranslation(fixed, moving);
    if (stage == kVersor) ItkVersor(fixed, moving);
    if (stage == kAffine) ItkAffine(fixed, moving);
  }
}

// Ours and ITK's side by side for each stage and size, repeated; which of the two goes first
// changes with every repetition, so that neither always meets a warmer or busier machine.
void RegisterInTurn() {
  const std::pair<const char*, Stage> stages[] = {
      {"Translation", kTranslation}, {"Versor", kVersor}, {"Affine", kAffine}};
  const auto add = [](const std::string& name, void (*run)(benchmark::State&, Stage), Stage stage, int size) {
    benchmark::RegisterBenchmark(name.c_str(), run, stage)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(1);
  };
  for (int repetition = 0; repetition < RepetitionsFor(64); ++repetition)
    for (const auto& [name, stage] : stages)
      for (const int size : {64, 128}) {
        if (repetition >= RepetitionsFor(size)) continue;
        if (repetition % 2 == 0) add(std::string("Ours/") + name, Ours, stage, size);
        add(std::string("Itk/") + name, Itk, stage, size);
        if (repetition % 2 == 1) add(std::string("Ours/") + name, Ours, stage, size);
      }
}

// Prints every run, but hands the ratio reporter only a run faster than any before of the same
// benchmark, so the ratios compare the fastest runs of ours and ITK's; keeps the least processor
// time of each benchmark, and every run's times in the order they ran, too.
class FastestRunReporter : public RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      in_order_[name].push_back({run.real_accumulated_time, run.cpu_accumulated_time});
      const auto least = least_cpu_.find(name);
      if (least == least_cpu_.end() || run.cpu_accumulated_time < least->second)
        least_cpu_[name] = run.cpu_accumulated_time;
      const auto best = best_.find(name);
      const bool fastest = best == best_.end() || run.real_accumulated_time < best->second;
      if (fastest) best_[name] = run.real_accumulated_time;
      if (fastest)
        RatioReporter::ReportRuns({run});
      else
        ConsoleReporter::ReportRuns({run});
    }
  }

  // ours / anchor in the least processor time of each (benchmarks named with their run options).
  void PrintProcessorRatio(const std::string& ours, const std::string& anchor) const {
    const auto a = least_cpu_.find(ours), b = least_cpu_.find(anchor);
    if (a == least_cpu_.end() || b == least_cpu_.end() || b->second <= 0) return;
    std::printf("  %-44s %9.1f / %9.1f ms = %6.2f\n", "  in processor time", a->second * 1e3,
                b->second * 1e3, a->second / b->second);
  }

  // The median of ours / anchor over the repetitions, the k-th run of each making a pair, in wall
  // time (against the target) and in processor time.
  void PrintPairedRatios(const std::string& ours, const std::string& anchor, double target) const {
    const auto a = in_order_.find(ours), b = in_order_.find(anchor);
    if (a == in_order_.end() || b == in_order_.end()) return;
    std::vector<double> wall, processor;
    for (std::size_t k = 0; k < std::min(a->second.size(), b->second.size()); ++k) {
      const Times& x = a->second[k];
      const Times& y = b->second[k];
      if (y.wall <= 0 || y.processor <= 0) continue;
      wall.push_back(x.wall / y.wall);
      processor.push_back(x.processor / y.processor);
    }
    if (wall.empty()) return;
    const double wall_median = Median(wall);
    std::printf("  %-44s %2zu pairs: %6.2f  (target %.2f: %s); processor time %6.2f\n",
                "  median of paired runs", wall.size(), wall_median, target,
                wall_median <= target ? "met" : "NOT MET", Median(processor));
  }

 private:
  struct Times {
    double wall, processor;
  };
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }
  std::map<std::string, double> best_;
  std::map<std::string, double> least_cpu_;
  std::map<std::string, std::vector<Times>> in_order_;
};

}  // namespace

int main(int argc, char** argv) {
  FastestRunReporter reporter;
  return RunBenchmarks(
      argc, argv, &reporter,
      [] {
        SetRegistrationThreads(kWorkUnits);
        RegisterInTurn();
      },
      [&] {
        std::printf(
            "\nRatios (time, lower is better; the stage against plain ITK, %u work units):\n",
            kWorkUnits);
        for (const char* stage : {"Translation", "Versor", "Affine"})
          for (const char* size : {"64", "128"}) {
            const std::string ours = std::string("Ours/") + stage + "/" + size;
            const std::string itk = std::string("Itk/") + stage + "/" + size;
            const std::string what = std::string(stage) + " " + size + "^3 / ITK";
            reporter.PrintTimeRatio(what.c_str(), ours.c_str(), itk.c_str(), 0);
            const std::string options = "/iterations:1/process_time";
            reporter.PrintProcessorRatio(ours + options, itk + options);
            reporter.PrintPairedRatios(ours + options, itk + options, 1.1);
          }
      });
}
