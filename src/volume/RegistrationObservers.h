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

#include <glm/mat4x4.hpp>
#include <itkCommand.h>
#include <itkMultiResolutionImageRegistrationMethod.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkVersorRigid3DTransformOptimizer.h>

#include "volume/RegistrationMatrices.h"
#include "volume/RegistrationParts.h"

class BasicVolumeTexture;

// The parts shared by the three iteration observers.
template <class Optimizer>
class IterationObserver : public itk::Command {
 public:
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
  // Defined, and instantiated for the two optimizers, in RegistrationObservers.cpp.
  void Execute(const itk::Object* caller, const itk::EventObject& event) override;

 protected:
  // The stage's conversion of the position into a physical matrix.
  virtual glm::dmat4 ToPhysical(const TransformParameters& position, const glm::dvec3& centre) const = 0;
  // The log line of one iteration.
  virtual std::string LineOf(const glm::dmat4& matrix, double value, unsigned long iteration) const = 0;

 private:
  std::shared_ptr<BasicVolumeTexture> volume_;
  RegistrationFrame frame_;
  glm::dvec3 centre_{0.0};
};

// Matrix text, value "%1.5f", iteration "%lu", "\t", "\t\n".
std::string MatrixIterationLine(const glm::dmat4& matrix, double value, unsigned long iteration);

// The translation stage.
class BasicCommandIterationUpdate : public IterationObserver<itk::RegularStepGradientDescentOptimizer> {
 public:
  using Self = BasicCommandIterationUpdate;
  using Pointer = itk::SmartPointer<Self>;
  itkNewMacro(Self);

 protected:
  glm::dmat4 ToPhysical(const TransformParameters& position, const glm::dvec3&) const override {
    return TranslationParametersToMatrix(position);
  }
  std::string LineOf(const glm::dmat4& matrix, double value, unsigned long iteration) const override {
    return MatrixIterationLine(matrix, value, iteration);
  }
};

// The versor stage: logs only the value, the iteration and "\t".
class VersorCommandIterationUpdate : public IterationObserver<itk::VersorRigid3DTransformOptimizer> {
 public:
  using Self = VersorCommandIterationUpdate;
  using Pointer = itk::SmartPointer<Self>;
  itkNewMacro(Self);

 protected:
  glm::dmat4 ToPhysical(const TransformParameters& position, const glm::dvec3& centre) const override {
    return VersorParametersToMatrix(position, centre);
  }
  std::string LineOf(const glm::dmat4&, double value, unsigned long iteration) const override;
};

// The affine stage.
class AffineCommandIterationUpdate : public IterationObserver<itk::RegularStepGradientDescentOptimizer> {
 public:
  using Self = AffineCommandIterationUpdate;
  using Pointer = itk::SmartPointer<Self>;
  itkNewMacro(Self);

 protected:
  glm::dmat4 ToPhysical(const TransformParameters& position, const glm::dvec3& centre) const override {
    return AffineParametersToMatrix(position, centre);
  }
  std::string LineOf(const glm::dmat4& matrix, double value, unsigned long iteration) const override {
    return MatrixIterationLine(matrix, value, iteration);
  }
};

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
