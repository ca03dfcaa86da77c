// ITK's own threaders ended the program when the system refused a thread (its pool's constructor
// and its per-call threads join threads that never started). Once the program's threader is in
// place, every threader ITK makes is one on ParallelFor, and a filter split into many work units
// gives the image it always gave.
#include "volume/ParallelForMultiThreader.h"

#include <gtest/gtest.h>
#include <itkImage.h>
#include <itkImageRegionConstIterator.h>
#include <itkShiftScaleImageFilter.h>

namespace {

TEST(ParallelForMultiThreader, ItkFiltersRunOnItAndGiveTheSameImage) {
  UseParallelForMultiThreader();
  const itk::MultiThreaderBase::Pointer made = itk::MultiThreaderBase::New();
  EXPECT_NE(dynamic_cast<ParallelForMultiThreader*>(made.GetPointer()), nullptr) << made->GetNameOfClass();

  // 4 x 5 x 6 voxels valued 0..119, scaled by 10 in 7 work units, more than the slices' split
  // gives evenly.
  using Image = itk::Image<float, 3>;
  auto image = Image::New();
  image->SetRegions(Image::SizeType{{4, 5, 6}});
  image->Allocate();
  float* voxels = image->GetBufferPointer();
  for (int i = 0; i < 120; ++i) voxels[i] = static_cast<float>(i);
  auto filter = itk::ShiftScaleImageFilter<Image, Image>::New();
  filter->SetInput(image);
  filter->SetScale(10);
  filter->SetNumberOfWorkUnits(7);
  filter->Update();
  EXPECT_NE(dynamic_cast<ParallelForMultiThreader*>(filter->GetMultiThreader()), nullptr);
  const Image* scaled = filter->GetOutput();
  float expected = 0;
  for (itk::ImageRegionConstIterator<Image> it(scaled, scaled->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it) {
    ASSERT_FLOAT_EQ(it.Get(), 10 * expected) << expected;
    ++expected;
  }
  EXPECT_EQ(expected, 120);
}

}  // namespace
