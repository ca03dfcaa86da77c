#include "atlasdump/ModelText.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/LegacyPolyDataReader.h"
#include "atlasdump/ByteCursor.h"

namespace atlasdump {

ModelSummary CheckModelText(const std::string& text, const std::string& where) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  std::string reason;
  if (!ReadLegacyPolyData(text.data(), text.size(), mesh, reason))
    throw Broken(where + ": " + reason);
  ModelSummary summary;
  summary.points = static_cast<uint32_t>(mesh->GetNumberOfPoints());
  return summary;
}

}  // namespace atlasdump
