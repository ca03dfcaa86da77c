#include "volume/RegistrationObservers.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "volume/BasicVolumeTexture.h"

template <class Optimizer>
void IterationObserver<Optimizer>::Execute(const itk::Object* caller, const itk::EventObject& event) {
  const auto* optimizer = dynamic_cast<const Optimizer*>(caller);
  if (optimizer == nullptr || !itk::IterationEvent().CheckEvent(&event)) return;
  const glm::dmat4 matrix = ToVolumeFrame(ToPhysical(optimizer->GetCurrentPosition(), centre_), frame_);
  Log(LineOf(matrix, optimizer->GetValue(), optimizer->GetCurrentIteration()));
  if (volume_) volume_->SetRegistrationMatrix(matrix);
}

template class IterationObserver<itk::RegularStepGradientDescentOptimizer>;
template class IterationObserver<itk::VersorRigid3DTransformOptimizer>;

std::string MatrixIterationLine(const glm::dmat4& matrix, double value, unsigned long iteration) {
  return MatrixToText(matrix) + DoubleToString(value) + FormatString("%lu", iteration) + "\t" + "\t\n";
}

std::string VersorCommandIterationUpdate::LineOf(const glm::dmat4&, double value,
                                                 unsigned long iteration) const {
  return DoubleToString(value) + FormatString("%lu", iteration) + "\t";
}

void MultiResolutionCommand::Execute(const itk::Object* caller, const itk::EventObject& event) {
  const auto* registration = dynamic_cast<const Registration*>(caller);
  if (registration == nullptr || !itk::IterationEvent().CheckEvent(&event)) return;
  const unsigned long level = registration->GetCurrentLevel();
  Log(std::string(37, '-') + "\n" + "MultiResolution Level : " + std::to_string(level) + "\n");
  auto* optimizer = dynamic_cast<itk::RegularStepGradientDescentOptimizer*>(
      const_cast<Registration*>(registration)->GetModifiableOptimizer());
  if (optimizer != nullptr) SetStepsForLevel(level, *optimizer);
}

void MultiResolutionCommand::SetStepsForLevel(unsigned long level,
                                              itk::RegularStepGradientDescentOptimizer& optimizer) {
  // The first level steps in matrix elements. Steps of 16 and 2.5 (millimetres) would throw the
  // matrix far off and end it no closer than 2.5 % at the last level; a first step of a whole
  // element shears the coarsest images by tens of per cent, far from the rigid start, and the
  // finer levels do not always find their way back. A tenth keeps the start's neighbourhood.
  if (level == 0) {
    optimizer.SetMaximumStepLength(0.1);
    optimizer.SetMinimumStepLength(0.05);
  } else {
    optimizer.SetMaximumStepLength(optimizer.GetCurrentStepLength());
    optimizer.SetMinimumStepLength(optimizer.GetMinimumStepLength() / 10.0);
  }
}
