/*
 * Prepares the images and the metric that a registration run works on. A copied image has its own
 * pixel buffer, so the run can change it without touching the source. CreateMattesMetric fixes the
 * metric's sampling and then passes it through ApplyRunSettings, which reads the thread and sample
 * settings at that moment; later changes to them do not reach a metric already made.
 */
#include "volume/RegistrationParts.h"

#include <itkImageAlgorithm.h>
#include <itkMersenneTwisterRandomVariateGenerator.h>

#include "volume/RegistrationSettings.h"

void CopyImage(const RegistrationImage& source, RegistrationImage& target) {
  target.SetRegions(source.GetLargestPossibleRegion());
  // Allocate sizes the buffer from the regions just set, and the copy below needs that buffer.
  target.Allocate();
  // Region order, a whole row at a time where the buffers allow.
  itk::ImageAlgorithm::Copy(&source, &target, source.GetLargestPossibleRegion(),
                            target.GetLargestPossibleRegion());
  target.SetSpacing(source.GetSpacing());
  target.SetDirection(source.GetDirection());
  target.SetOrigin(source.GetOrigin());
}

RegistrationImage::Pointer CopyOf(const RegistrationImage& source) {
  auto copy = RegistrationImage::New();
  CopyImage(source, *copy);
  return copy;
}

void ApplyRunSettings(MattesMetric& metric) {
  // ITK 5 draws the samples from the metric's own seed; the global one alone no longer repeats.
  itk::Statistics::MersenneTwisterRandomVariateGenerator::GetInstance()->SetSeed(kRegistrationSeed);
  metric.ReinitializeSeed(kRegistrationSeed);
  const uint32_t units = RegistrationWorkUnits();
  metric.GetThreader()->SetMaximumNumberOfThreads(units);
  metric.GetThreader()->SetNumberOfWorkUnits(units);
  metric.SetNumberOfWorkUnits(metric.GetThreader()->GetNumberOfWorkUnits());
  const uint32_t limit = RegistrationSampleLimit();
  // The limit only lowers the count: 5000 cuts 100000 samples to 5000, while 200000 leaves them.
  if (limit > 0 && metric.GetNumberOfSpatialSamples() > limit) metric.SetNumberOfSpatialSamples(limit);
}

MattesMetric::Pointer CreateMattesMetric() {
  auto metric = MattesMetric::New();
  metric->SetNumberOfHistogramBins(128);
  metric->SetNumberOfSpatialSamples(100000);
  metric->SetFixedImageSamplesIntensityThreshold(0.04f);
  metric->SetComputeGradient(true);
  // Last, because the sample limit is compared with the count set above; set afterwards, 100000
  // would undo it.
  ApplyRunSettings(*metric);
  return metric;
}
