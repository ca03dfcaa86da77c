// volume/RegistrationObservers.h
// The ITK observers of the registration stages. Each iteration observer acts only on an iteration
// event of an optimizer of its own kind: it turns the optimizer's current position into the moving
// volume's matrix (ToVolumeFrame of the stage's conversion), logs the iteration and hands the
// matrix to the volume it holds (SetRegistrationMatrix, so the volume is drawn where the
// registration has it). MultiResolutionCommand logs each level of the affine stage and sets the
// optimizer's step lengths for it.
//
// Made with New (ITK reference counting); an observer holds its volume by a shared pointer and
// releases it when destroyed. Run on the registration thread; the volume's lock guards its matrix.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include <glm/mat4x4.hpp>
#include <itkCommand.h>
#include <itkMultiResolutionImageRegistrationMethod.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkVersorRigid3DTransformOptimizer.h>

#include "volume/RegistrationMatrices.h"
#include "volume/RegistrationParts.h"

class BasicVolumeTexture;

// The stages an iteration observer can watch; each has its optimizer kind, its conversion of the
// position into a physical matrix and its log line (below).
enum class RegistrationStage { kTranslation, kVersor, kAffine };

// The optimizer kind of a stage: the versor stage has its own, the others step by gradient.
template <RegistrationStage stage>
using StageOptimizer =
    std::conditional_t<stage == RegistrationStage::kVersor, itk::VersorRigid3DTransformOptimizer,
                       itk::RegularStepGradientDescentOptimizer>;

template <RegistrationStage stage>
class IterationObserver : public itk::Command {
 public:
  using Self = IterationObserver;
  using Pointer = itk::SmartPointer<Self>;
  itkNewMacro(Self);

  // volume may be empty (nothing is pushed); the frame and centre place the matrix.
  void Hold(std::shared_ptr<BasicVolumeTexture> volume, const RegistrationFrame& frame,
            const glm::dvec3& centre) {
    volume_ = std::move(volume);
    frame_ = frame;
    centre_ = centre;
  }
  void Execute(itk::Object* caller, const itk::EventObject& event) override {
    Execute(static_cast<const itk::Object*>(caller), event);
  }
  // Defined, and instantiated for the three stages, in RegistrationObservers.cpp.
  void Execute(const itk::Object* caller, const itk::EventObject& event) override;

 private:
  std::shared_ptr<BasicVolumeTexture> volume_;
  RegistrationFrame frame_;
  glm::dvec3 centre_{0.0};
};

// Matrix text, value "%1.5f", iteration "%lu", "\t", "\t\n": the line of the translation and the
// affine stage; the versor stage logs only the value, the iteration and "\t".
std::string MatrixIterationLine(const glm::dmat4& matrix, double value, unsigned long iteration);

using BasicCommandIterationUpdate = IterationObserver<RegistrationStage::kTranslation>;
using VersorCommandIterationUpdate = IterationObserver<RegistrationStage::kVersor>;
using AffineCommandIterationUpdate = IterationObserver<RegistrationStage::kAffine>;

// On each level of the affine stage: logs 37 hyphens and "MultiResolution Level : <level>" as one
// entry; level 0 steps from 0.1 down to 0.05, each later level from the step reached down to a tenth
// of the previous minimum.
class MultiResolutionCommand : public itk::Command {
 public:
  using Self = MultiResolutionCommand;
  using Pointer = itk::SmartPointer<Self>;
  using Registration = itk::MultiResolutionImageRegistrationMethod<RegistrationImage, RegistrationImage>;
  itkNewMacro(Self);

  void Execute(itk::Object* caller, const itk::EventObject& event) override {
    Execute(static_cast<const itk::Object*>(caller), event);
  }
  void Execute(const itk::Object* caller, const itk::EventObject& event) override;
  // The step lengths of a level (exposed for the table test).
  static void SetStepsForLevel(unsigned long level, itk::RegularStepGradientDescentOptimizer& optimizer);
};
