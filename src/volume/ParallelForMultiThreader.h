// volume/ParallelForMultiThreader.h
// ITK's threads, the program's own: every filter and metric runs its work units, as ParallelFor
// (core/ParallelFor.h) does, on the calling thread and on helper threads, here ones that stay for
// the next call. ITK's own threaders end the process when the system refuses a thread (its pool's
// constructor and its per-call threads join threads that never started); here a refused helper
// only leaves its share to the others, and memory that runs out in a work unit is thrown on the
// caller's thread, as any ITK error is.
#pragma once

#include <itkMultiThreaderBase.h>

class ParallelForMultiThreader final : public itk::MultiThreaderBase {
 public:
  using Self = ParallelForMultiThreader;
  using Superclass = itk::MultiThreaderBase;
  using Pointer = itk::SmartPointer<Self>;
  using ConstPointer = itk::SmartPointer<const Self>;
  itkNewMacro(Self);
  itkTypeMacro(ParallelForMultiThreader, itk::MultiThreaderBase);

  void SingleMethodExecute() override;
  void SetSingleMethod(itk::ThreadFunctionType function, void* data) override;

 protected:
  ParallelForMultiThreader() = default;
};

// Makes every threader ITK creates from now on a ParallelForMultiThreader. Once, at start-up, before
// any ITK filter runs.
void UseParallelForMultiThreader();
