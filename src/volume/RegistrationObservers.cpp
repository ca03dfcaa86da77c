#include "volume/RegistrationObservers.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "volume/BasicVolumeTexture.h"

namespace {
// The stage's conversion of the optimizer's position into a physical matrix.
glm::dmat4 ToPhysical(RegistrationStage stage, const TransformParameters& position,
                      const glm::dvec3& centre) {
  switch (stage) {
    case RegistrationStage::kTranslation: return TranslationParametersToMatrix(position);
    case RegistrationStage::kVersor: return VersorParametersToMatrix(position, centre);
    case RegistrationStage::kAffine: return AffineParametersToMatrix(position, centre);
  }
  return glm::dmat4(1.0);
}
}  // namespace

template <RegistrationStage stage>
void IterationObserver<stage>::Execute(const itk::Object* caller, const itk::EventObject& event) {
  const auto* optimizer = dynamic_cast<const StageOptimizer<stage>*>(caller);
  if (optimizer == nullptr || !itk::IterationEvent().CheckEvent(&event)) return;
  const glm::dmat4 matrix =
      ToVolumeFrame(ToPhysical(stage, optimizer->GetCurrentPosition(), centre_), frame_);
  const double value = optimizer->GetValue();
  const unsigned long iteration = optimizer->GetCurrentIteration();
  if (stage == RegistrationStage::kVersor)
    Log(DoubleToString(value) + FormatString("%lu", iteration) + "\t");
  else
    Log(MatrixIterationLine(matrix, value, iteration));
  if (volume_) volume_->SetRegistrationMatrix(matrix);
}

template class IterationObserver<RegistrationStage::kTranslation>;
template class IterationObserver<RegistrationStage::kVersor>;
template class IterationObserver<RegistrationStage::kAffine>;

std::string MatrixIterationLine(const glm::dmat4& matrix, double value, unsigned long iteration) {
  return MatrixToText(matrix) + DoubleToString(value) + FormatString("%lu", iteration) + "\t" + "\t\n";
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
