// ITK's own threaders ended the program when the system refused a thread (its pool's constructor
// and its per-call threads join threads that never started). Once the program's threader is in
// place, every threader ITK makes is one on ParallelFor, and a filter split into many work units
// gives the image it always gave.
#include "volume/ParallelForMultiThreader.h"

#include <gtest/gtest.h>
#include <itkImage.h>
#include <itkImageRegionConstIterator.h>
#include <itkShiftScaleImageFilter.h>

#include <array>
#include <atomic>
#include <new>
#include <thread>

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

// Each work unit runs once per call, also when two threads call at once (one of them finds the
// standing helpers busy), and a unit that runs out of memory ends the call on the caller's thread.
TEST(ParallelForMultiThreader, EveryWorkUnitRunsOnceAndAFailureReachesTheCaller) {
  struct Counts {
    std::array<std::atomic<int>, 37> runs{};
    bool fail = false;
  };
  const auto count = [](void* info) -> itk::ITK_THREAD_RETURN_TYPE {
    const auto* unit = static_cast<itk::MultiThreaderBase::WorkUnitInfo*>(info);
    auto* counts = static_cast<Counts*>(unit->UserData);
    ++counts->runs[unit->WorkUnitID];
    if (counts->fail && unit->WorkUnitID == 20) throw std::bad_alloc();
    return itk::ITK_THREAD_RETURN_DEFAULT_VALUE;
  };
  const auto run = [&](Counts& counts) {
    auto threader = ParallelForMultiThreader::New();
    threader->SetNumberOfWorkUnits(37);
    threader->SetSingleMethod(count, &counts);
    for (int call = 0; call < 50; ++call) threader->SingleMethodExecute();
  };
  Counts first, second;
  std::thread other([&] { run(second); });
  run(first);
  other.join();
  for (std::size_t unit = 0; unit < 37; ++unit) {
    EXPECT_EQ(first.runs[unit], 50) << unit;
    EXPECT_EQ(second.runs[unit], 50) << unit;
  }
  Counts failing;
  failing.fail = true;
  auto threader = ParallelForMultiThreader::New();
  threader->SetNumberOfWorkUnits(37);
  threader->SetSingleMethod(count, &failing);
  EXPECT_THROW(threader->SingleMethodExecute(), std::bad_alloc);
  EXPECT_EQ(failing.runs[20], 1);
}

}  // namespace
