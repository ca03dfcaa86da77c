#include "volume/ParallelForMultiThreader.h"

#include <itkObjectFactoryBase.h>
#include <itkVersion.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/ParallelFor.h"

void ParallelForMultiThreader::SetSingleMethod(itk::ThreadFunctionType function, void* data) {
  m_SingleMethod = function;
  m_SingleData = data;
}

namespace {
// The threader's helpers, which stay for the next call: ITK calls its threader once or twice per
// iteration of a registration, and starting threads at every call cost a fifth of its time. They
// are started as calls need them, up to ParallelThreads() - 1; one the system refuses is simply not
// there (the next call tries again), and a call that finds them busy with another thread's work
// runs as ParallelFor does. Never destroyed: the helpers wait to the end of the process.
class StandingHelpers {
 public:
  static StandingHelpers& Instance() {
    static auto* helpers = new StandingHelpers;
    return *helpers;
  }

  // Runs body(0 .. count - 1) on the caller and the helpers and returns once every piece has run;
  // throws again the first exception a piece threw (no piece starts after it).
  void Run(std::size_t count, const std::function<void(std::size_t)>& body) {
    std::unique_lock<std::mutex> turn(busy_, std::try_to_lock);
    if (!turn.owns_lock()) return ParallelFor(count, body);
    StartMissingHelpers();
    Job job{count, body};
    {
      std::lock_guard<std::mutex> hold(mutex_);
      job_ = &job;
      ++generation_;
    }
    offered_.notify_all();
    job.Work();
    {
      // Every piece is taken: no helper joins from here on, and those that joined finish theirs.
      std::unique_lock<std::mutex> hold(mutex_);
      job_ = nullptr;
      finished_.wait(hold, [this] { return working_ == 0; });
    }
    if (job.failure) std::rethrow_exception(job.failure);
  }

 private:
  struct Job {
    Job(std::size_t pieces, const std::function<void(std::size_t)>& work) : count(pieces), body(work) {}
    const std::size_t count;
    const std::function<void(std::size_t)>& body;
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;

    void Work() {
      try {
        for (std::size_t i = next++; i < count; i = next++) body(i);
      } catch (...) {
        next = count;  // the pieces not started are dropped
        std::lock_guard<std::mutex> hold(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };

  void StartMissingHelpers() {
    while (started_ + 1 < ParallelThreads()) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::exception&) {
        return;  // refused (no memory for its stack, no more threads): the others do its share
      }
      ++started_;
    }
  }

  void Serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      offered_.wait(hold, [&] { return generation_ != seen; });
      seen = generation_;
      Job* job = job_;
      if (job == nullptr) continue;  // woke after the job was done
      ++working_;
      hold.unlock();
      job->Work();
      hold.lock();
      if (--working_ == 0) finished_.notify_all();
    }
  }

  std::mutex busy_;        // held by the thread whose job the helpers take
  std::size_t started_ = 0;  // under busy_
  std::mutex mutex_;       // guards the rest
  std::condition_variable offered_;
  std::condition_variable finished_;
  Job* job_ = nullptr;
  uint64_t generation_ = 0;
  std::size_t working_ = 0;
};
}  // namespace

void ParallelForMultiThreader::SingleMethodExecute() {
  if (m_SingleMethod == nullptr) itkExceptionMacro(<< "No single method set!");
  m_NumberOfWorkUnits = std::min(GetGlobalMaximumNumberOfThreads(), m_NumberOfWorkUnits);
  const itk::ThreadIdType units = std::max<itk::ThreadIdType>(1, m_NumberOfWorkUnits);
  StandingHelpers::Instance().Run(units, [&](std::size_t unit) {
    WorkUnitInfo info{};
    info.WorkUnitID = static_cast<itk::ThreadIdType>(unit);
    info.NumberOfWorkUnits = units;
    info.UserData = m_SingleData;
    info.ThreadFunction = m_SingleMethod;
    info.ThreadExitCode = WorkUnitInfo::ThreadExitCodeEnum::SUCCESS;
    m_SingleMethod(&info);
  });
}

namespace {
class ParallelForMultiThreaderFactory final : public itk::ObjectFactoryBase {
 public:
  using Self = ParallelForMultiThreaderFactory;
  using Pointer = itk::SmartPointer<Self>;
  itkFactorylessNewMacro(Self);
  itkTypeMacro(ParallelForMultiThreaderFactory, itk::ObjectFactoryBase);

  const char* GetITKSourceVersion() const override { return ITK_SOURCE_VERSION; }
  const char* GetDescription() const override { return "ITK's threads made by ParallelFor"; }

 protected:
  ParallelForMultiThreaderFactory() {
    // ITK asks its factories for a threader by the base class's type name.
    RegisterOverride(typeid(itk::MultiThreaderBase).name(), "ParallelForMultiThreader",
                     "ITK's threads made by ParallelFor", true,
                     itk::CreateObjectFunction<ParallelForMultiThreader>::New());
  }
};
}  // namespace

void UseParallelForMultiThreader() {
  itk::ObjectFactoryBase::RegisterFactory(ParallelForMultiThreaderFactory::New(),
                                          itk::ObjectFactoryEnums::InsertionPosition::INSERT_AT_FRONT);
}
