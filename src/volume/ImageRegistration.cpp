#include "volume/ImageRegistration.h"

#include <iostream>
#include <sstream>
#include <string>

#include <itkImageRegistrationMethod.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkMultiResolutionImageRegistrationMethod.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkResampleImageFilter.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itkSubtractImageFilter.h>
#include <itkVersorRigid3DTransform.h>
#include <itkVersorRigid3DTransformOptimizer.h>

#include "core/Log.h"
#include "platform/MemoryAdvice.h"
#include "volume/RegistrationMatrices.h"
#include "volume/RegistrationObservers.h"
#include "volume/SeriesVolume.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace {
using Interpolator = itk::LinearInterpolateImageFunction<RegistrationImage, double>;
using Registration = itk::ImageRegistrationMethod<RegistrationImage, RegistrationImage>;
using MultiResolutionRegistration =
    itk::MultiResolutionImageRegistrationMethod<RegistrationImage, RegistrationImage>;
using GradientOptimizer = itk::RegularStepGradientDescentOptimizer;
using VersorOptimizer = itk::VersorRigid3DTransformOptimizer;
using VersorTransform = itk::VersorRigid3DTransform<double>;

// The optimizer divides each parameter's gradient by its scale and then moves the parameters by
// the step length. At a millionth the translation's share of every step drowns the matrix's, so
// the matrix never moves and no scale or shear is found; a thousandth weighs a matrix element
// against millimetres of images some hundred millimetres across.
constexpr double kAffineTranslationScale = 0.001;

const char kResampledAffine[] = "Resampled Moving Image Affine";
const char kResampled[] = "Resampled Moving Image";
const char kDifferences[] = "Image Differences";

// What every stage works with: the set that gets the results, the images it registers, where
// their centred frames lie, and the moving volume's matrix to put back when the stage fails.
struct Stage {
  std::shared_ptr<VolumeTexture> set;
  RegistrationImage::Pointer fixed, moving;
  RegistrationFrame frame;
  glm::dmat4 matrix_before{1.0};
};

// Gives a registration method of any kind the parts every stage shares: metric, optimizer,
// transform, a linear interpolator and the stage's images over the whole fixed image.
template <typename Method, typename Metric, typename Optimizer, typename Transform>
void ConnectStage(Method& registration, const Metric& metric, const Optimizer& optimizer,
                  const Transform& transform, const Stage& stage) {
  registration.SetMetric(metric);
  registration.SetOptimizer(optimizer);
  registration.SetTransform(transform);
  registration.SetInterpolator(Interpolator::New());
  registration.SetFixedImage(stage.fixed);
  registration.SetMovingImage(stage.moving);
  registration.SetFixedImageRegion(stage.fixed->GetBufferedRegion());
}

bool BeginStage(const RegistrationImage::Pointer& fixed, const RegistrationImage::Pointer& moving,
                const std::shared_ptr<BasicVolumeTexture>& volume, Stage& stage) {
  if (!volume || !fixed || !moving) return false;
  stage.set = std::dynamic_pointer_cast<VolumeTexture>(volume->GetParent());
  if (!stage.set) return false;
  stage.fixed = fixed;
  stage.moving = moving;
  stage.frame = FrameOfImages(*stage.fixed, *stage.moving);
  stage.matrix_before = volume->GetInverseRegistrationTransform();
  return true;
}

void FailStage(const char* name, const itk::ExceptionObject& error, std::ostream& stream,
               const std::shared_ptr<BasicVolumeTexture>& volume, const Stage& stage) {
  stream << "ExceptionObject caught !" << std::endl << error << std::endl;
  LogTagged("VolumeTexture::RunRegistration",
            std::string(name) + " registration failed: " + error.GetDescription());
  volume->SetRegistrationMatrix(stage.matrix_before);
}

template <class Transform>
std::string PrintoutOf(const Transform& transform) {
  std::ostringstream text;
  transform.Print(text);
  return text.str();
}

glm::dvec3 CentreOf(const itk::TransformBaseTemplate<double>::FixedParametersType& fixed) {
  return {fixed[0], fixed[1], fixed[2]};
}

// An ITK filter that writes into the buffer grafted onto its output before the update; ITK's
// pipeline would otherwise drop that buffer and generate into one of its own.
template <class Filter>
class GraftedOutputFilter : public Filter {
 public:
  using Self = GraftedOutputFilter;
  using Pointer = itk::SmartPointer<Self>;
  itkNewMacro(Self);

 protected:
  void PrepareOutputs() override {}
};

// Sizes the volume's voxels to the grid (pages mapped ahead of the zero fill) and wraps them as
// an image on that grid, for a filter to write its result straight into the volume.
RegistrationImage::Pointer VoxelsOnGrid(SeriesVolume& volume, const RegistrationImage& grid) {
  const auto size = grid.GetLargestPossibleRegion().GetSize();
  const Vector3i dimensions{static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]),
                            static_cast<int32_t>(size[2])};
  const std::size_t count = grid.GetLargestPossibleRegion().GetNumberOfPixels();
  std::vector<float> voxels;
  voxels.reserve(count);
  platform::AdviseHugePages(voxels.data(), count * sizeof(float));
  platform::PrefaultPages(voxels.data(), count * sizeof(float));
  voxels.resize(count);
  volume.voxels.swap(voxels);
  const double spacing[3] = {grid.GetSpacing()[0], grid.GetSpacing()[1], grid.GetSpacing()[2]};
  const double origin[3] = {grid.GetOrigin()[0], grid.GetOrigin()[1], grid.GetOrigin()[2]};
  RegistrationImage::Pointer image = WrapVoxels(volume.voxels.data(), dimensions, spacing, origin);
  image->SetDirection(grid.GetDirection());
  return image;
}

// The moving image through the transform onto the fixed image's grid, and fixed - resampled
// (rescaled to 0..1 when asked); both become volumes of the set, the filters writing straight
// into their voxels. Throws what ITK throws.
template <class Transform>
void AddResults(const Stage& stage, const Transform* transform, float outside,
                const char* resampled_name, bool rescale_difference) {
  // Both volumes are filled before either joins the set, so a throw adds neither.
  auto resampled_volume = std::make_shared<SeriesVolume>();
  auto difference_volume = std::make_shared<SeriesVolume>();

  auto resample =
      GraftedOutputFilter<itk::ResampleImageFilter<RegistrationImage, RegistrationImage>>::New();
  resample->GraftOutput(VoxelsOnGrid(*resampled_volume, *stage.fixed));
  resample->SetTransform(transform);
  resample->SetInput(stage.moving);
  resample->SetSize(stage.fixed->GetLargestPossibleRegion().GetSize());
  resample->SetOutputOrigin(stage.fixed->GetOrigin());
  resample->SetOutputSpacing(stage.fixed->GetSpacing());
  resample->SetOutputDirection(stage.fixed->GetDirection());
  resample->SetDefaultPixelValue(outside);
  resample->Update();

  auto subtract = GraftedOutputFilter<
      itk::SubtractImageFilter<RegistrationImage, RegistrationImage, RegistrationImage>>::New();
  subtract->GraftOutput(VoxelsOnGrid(*difference_volume, *stage.fixed));
  subtract->SetInput1(stage.fixed);
  subtract->SetInput2(resample->GetOutput());
  subtract->Update();
  RegistrationImage::Pointer difference = subtract->GetOutput();
  if (rescale_difference) {
    auto rescale = itk::RescaleIntensityImageFilter<RegistrationImage, RegistrationImage>::New();
    rescale->SetInput(difference);
    rescale->InPlaceOn();  // into the difference volume's own voxels
    rescale->SetOutputMinimum(0.0f);
    rescale->SetOutputMaximum(1.0f);
    rescale->Update();
    difference = rescale->GetOutput();
  }

  resampled_volume->SetImage(resampled_name, resample->GetOutput(), 0);
  difference_volume->SetImage(kDifferences, difference, 0);
  stage.set->AddVolume(resampled_volume);
  stage.set->AddVolume(difference_volume);
}
// What a stage's registration leaves once its method, metric, optimizer and observer are gone:
// the final transform (the used one's fixed parameters, the last parameters) and those parameters.
// Ending the registration before the result volumes are made lets them take the memory the
// metric's gradient image and samples held instead of fresh pages, and keeps the stage's peak
// memory down to the larger of the two.
template <class Transform>
struct Registered {
  typename Transform::Pointer transform;
  typename Transform::ParametersType last;
};

template <class Transform, class Method>
Registered<Transform> Finish(const Transform& used, const Method& registration) {
  Registered<Transform> result{Transform::New(), registration.GetLastTransformParameters()};
  result.transform->SetFixedParameters(used.GetFixedParameters());
  result.transform->SetParameters(result.last);
  return result;
}

Registered<TranslationTransform> RunTranslation(const Stage& stage,
                                                const std::shared_ptr<BasicVolumeTexture>& volume) {
  auto transform = TranslationTransform::New();
  TranslationTransform::ParametersType initial(transform->GetNumberOfParameters());
  initial.Fill(0.0);

  auto metric = CreateMattesMetric();
  auto optimizer = GradientOptimizer::New();
  optimizer->SetMaximumStepLength(5.0);
  optimizer->SetMinimumStepLength(0.0001);
  optimizer->SetNumberOfIterations(2048);
  auto observer = BasicCommandIterationUpdate::New();
  observer->Hold(volume, stage.frame, glm::dvec3(0.0));
  optimizer->AddObserver(itk::IterationEvent(), observer);

  auto registration = Registration::New();
  ConnectStage(*registration, metric, optimizer, transform, stage);
  registration->SetInitialTransformParameters(initial);
  registration->SetNumberOfWorkUnits(metric->GetNumberOfWorkUnits());
  registration->Update();
  return Finish(*transform, *registration);
}

Registered<VersorTransform> RunVersorRigid(const Stage& stage,
                                           const std::shared_ptr<BasicVolumeTexture>& volume) {
  auto transform = VersorTransform::New();
  transform->SetIdentity();
  VersorTransform::VersorType no_rotation;
  VersorTransform::VersorType::VectorType axis;
  axis[0] = 0;
  axis[1] = 0;
  axis[2] = 1;
  no_rotation.Set(axis, 0.0);
  transform->SetRotation(no_rotation);
  InitializeCenteredTransform(transform.GetPointer(), stage.fixed.GetPointer(),
                              stage.moving.GetPointer());

  auto metric = MattesMetric::New();  // ITK's default bins and samples
  ApplyRunSettings(*metric);
  auto optimizer = VersorOptimizer::New();
  VersorOptimizer::ScalesType scales(transform->GetNumberOfParameters());
  for (unsigned i = 0; i < 3; ++i) scales[i] = 1.0;
  for (unsigned i = 3; i < 6; ++i) scales[i] = 0.0001;
  optimizer->SetScales(scales);
  optimizer->SetGradientMagnitudeTolerance(1e-35);
  optimizer->SetMaximumStepLength(0.1);
  optimizer->SetMinimumStepLength(0.000001);
  optimizer->SetNumberOfIterations(4096);
  auto observer = VersorCommandIterationUpdate::New();
  observer->Hold(volume, stage.frame, CentreOf(transform->GetFixedParameters()));
  optimizer->AddObserver(itk::IterationEvent(), observer);

  auto registration = Registration::New();
  ConnectStage(*registration, metric, optimizer, transform, stage);
  registration->SetInitialTransformParameters(transform->GetParameters());
  registration->SetNumberOfWorkUnits(metric->GetNumberOfWorkUnits());
  registration->Update();
  return Finish(*transform, *registration);
}

Registered<AffineTransform> RunAffineMultiResolution(
    const Stage& stage, const std::shared_ptr<BasicVolumeTexture>& volume) {
  // Start where the earlier stages left the moving volume, in ITK's physical frame.
  const glm::dmat4 start = ToPhysicalFrame(stage.matrix_before, stage.frame);
  auto transform = AffineTransform::New();
  transform->SetIdentity();
  AffineTransform::MatrixType linear;
  AffineTransform::OutputVectorType offset;
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 3; ++column) linear[row][column] = start[column][row];
    offset[row] = start[3][row];
  }
  transform->SetMatrix(linear);
  transform->SetOffset(offset);
  InitializeCenteredTransform(transform.GetPointer(), stage.fixed.GetPointer(),
                              stage.moving.GetPointer());
  // The moments give the centre the matrix turns about; their translation would replace the one
  // the rigid stage found (on CT values, where air weighs negative, it can even point the wrong
  // way), so the stage starts from the rigid result itself, now about that centre.
  transform->SetMatrix(linear);
  transform->SetOffset(offset);

  auto metric = CreateMattesMetric();
  auto optimizer = GradientOptimizer::New();
  GradientOptimizer::ScalesType scales(transform->GetNumberOfParameters());
  for (unsigned i = 0; i < 9; ++i) scales[i] = 1.0;
  for (unsigned i = 9; i < 12; ++i) scales[i] = kAffineTranslationScale;
  optimizer->SetScales(scales);
  optimizer->SetMaximumStepLength(1.0);
  optimizer->SetMinimumStepLength(0.0001);
  optimizer->SetNumberOfIterations(4096);
  optimizer->SetRelaxationFactor(0.8);
  optimizer->MinimizeOn();
  auto observer = AffineCommandIterationUpdate::New();
  observer->Hold(volume, stage.frame, CentreOf(transform->GetFixedParameters()));
  optimizer->AddObserver(itk::IterationEvent(), observer);

  auto registration = MultiResolutionRegistration::New();
  registration->SetNumberOfLevels(3);
  ConnectStage(*registration, metric, optimizer, transform, stage);
  registration->SetInitialTransformParameters(transform->GetParameters());
  registration->AddObserver(itk::IterationEvent(), MultiResolutionCommand::New());
  registration->Update();
  std::cout << "Optimizer stop condition: " << optimizer->GetStopConditionDescription()
            << std::endl;
  return Finish(*transform, *registration);
}

// Ends a stage that succeeded: its two result volumes, the moving volume's new matrix and the log
// line.
template <typename Transform>
typename Transform::Pointer FinishStage(const Stage& stage,
                                        const typename Transform::Pointer& final_transform,
                                        const glm::dmat4& matrix,
                                        const std::shared_ptr<BasicVolumeTexture>& volume) {
  AddResults(stage, final_transform.GetPointer(), 0.1f, kResampledAffine, true);
  volume->SetRegistrationMatrix(matrix);
  Log(MatrixToText(matrix) + PrintoutOf(*final_transform) + "\n");
  return final_transform;
}
}  // namespace

TranslationTransform::Pointer RegisterTranslation(
    const RegistrationImage::Pointer& fixed, const RegistrationImage::Pointer& moving,
    const std::shared_ptr<BasicVolumeTexture>& volume) {
  Stage stage;
  if (!BeginStage(fixed, moving, volume, stage)) return nullptr;
  try {
    const Registered<TranslationTransform> registered = RunTranslation(stage, volume);
    const glm::dmat4 matrix =
        ToVolumeFrame(TranslationParametersToMatrix(registered.last), stage.frame);
    return FinishStage<TranslationTransform>(stage, registered.transform, matrix, volume);
  } catch (const itk::ExceptionObject& error) {
    FailStage("Translation", error, std::cerr, volume, stage);
    return nullptr;
  }
}

bool RegisterVersorRigid(const RegistrationImage::Pointer& fixed,
                         const RegistrationImage::Pointer& moving,
                         const std::shared_ptr<BasicVolumeTexture>& volume) {
  Stage stage;
  if (!BeginStage(fixed, moving, volume, stage)) return false;
  try {
    const Registered<VersorTransform> registered = RunVersorRigid(stage, volume);
    AddResults(stage, registered.transform.GetPointer(), 0.0f, kResampled, false);
    return true;
  } catch (const itk::ExceptionObject& error) {
    FailStage("Versor", error, std::cerr, volume, stage);
    return false;
  }
}

AffineTransform::Pointer RegisterAffineMultiResolution(
    const RegistrationImage::Pointer& fixed, const RegistrationImage::Pointer& moving,
    const std::shared_ptr<BasicVolumeTexture>& volume) {
  Stage stage;
  if (!BeginStage(fixed, moving, volume, stage)) return nullptr;
  try {
    const Registered<AffineTransform> registered = RunAffineMultiResolution(stage, volume);
    const glm::dvec3 centre = CentreOf(registered.transform->GetFixedParameters());
    const glm::dmat4 matrix =
        ToVolumeFrame(AffineParametersToMatrix(registered.last, centre), stage.frame);
    return FinishStage<AffineTransform>(stage, registered.transform, matrix, volume);
  } catch (const itk::ExceptionObject& error) {
    FailStage("Affine", error, std::cout, volume, stage);
    return nullptr;
  }
}
