#include "volume/ParallelForMultiThreader.h"

#include <itkObjectFactoryBase.h>
#include <itkVersion.h>

#include <algorithm>

#include "core/ParallelFor.h"

void ParallelForMultiThreader::SetSingleMethod(itk::ThreadFunctionType function, void* data) {
  m_SingleMethod = function;
  m_SingleData = data;
}

void ParallelForMultiThreader::SingleMethodExecute() {
  if (m_SingleMethod == nullptr) itkExceptionMacro(<< "No single method set!");
  m_NumberOfWorkUnits = std::min(GetGlobalMaximumNumberOfThreads(), m_NumberOfWorkUnits);
  const itk::ThreadIdType units = std::max<itk::ThreadIdType>(1, m_NumberOfWorkUnits);
  ParallelFor(units, [&](std::size_t unit) {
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
