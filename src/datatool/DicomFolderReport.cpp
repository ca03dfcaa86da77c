#include "datatool/DicomFolderReport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <itkImage.h>

#include <algorithm>
#include <filesystem>

#include "core/PrintableText.h"
#include "core/StringHelpers.h"
#include "volume/AssemblyNotes.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomSeries.h"
#include "volume/ImportDicomStudy.h"

namespace {
void PrintSeries(ImportDicomSeries& series, std::FILE* out) {
  // Texts from the files are printed escaped: a control byte in one would act on the terminal.
  const std::string uid = PrintableText(series.GetAttribute(DCM_SeriesInstanceUID));
  const std::string modality = PrintableText(series.GetAttribute(DCM_Modality));
  // Objects without rows or columns (a report filed in the series) are not counted as images.
  const std::vector<std::shared_ptr<ImportDicomImage>> children = series.GetChildren();
  const auto images = static_cast<size_t>(std::count_if(
      children.begin(), children.end(), [](const auto& image) { return image->HasPixels(); }));
  std::string refusal;
  AssemblyNotes notes;
  const FloatVolume::Pointer volume = series.LoadVolume(nullptr, &refusal, &notes);
  if (!volume) {
    std::fprintf(out, "series %s %s: %zu images, no volume: %s\n", uid.c_str(), modality.c_str(), images,
                 PrintableText(refusal).c_str());
    return;
  }
  const auto size = volume->GetLargestPossibleRegion().GetSize();
  const auto spacing = volume->GetSpacing();
  const float* begin = volume->GetBufferPointer();
  const auto [low, high] = std::minmax_element(begin, begin + volume->GetPixelContainer()->Size());
  // Every note, after the volume it speaks of.
  std::string said;
  for (const std::string& note : NoteTexts(notes)) said += "; " + note;
  std::fprintf(out, "series %s %s: %lux%lux%lu voxels, spacing %g %g %g, values %g..%g, %zu images, %lu planes%s\n",
               uid.c_str(), modality.c_str(), static_cast<unsigned long>(size[0]), static_cast<unsigned long>(size[1]),
               static_cast<unsigned long>(size[2]), spacing[0], spacing[1], spacing[2], *low, *high, images,
               static_cast<unsigned long>(size[2]), said.c_str());
}
}  // namespace

int PrintDicomFolderReport(const std::string& path, std::FILE* out) {
  auto directory = std::make_shared<DicomDirectory>();
  const auto skipped = [&](const std::string& file, const std::string& reason) {
    std::fprintf(out, "skipped %s: %s\n", PrintableText(file).c_str(), PrintableText(reason).c_str());
  };
  DicomImportCounts counts;
  if (std::filesystem::is_regular_file(path)) {
    const std::string reason = ReadDicomFile(directory, path);
    ++(reason.empty() ? counts.filed : counts.skipped);
    if (!reason.empty()) skipped(path, reason);
  } else {
    counts = ImportDicomFolder(directory, path, skipped);
  }
  int series_count = 0;
  for (const auto& patient : directory->GetChildren())
    for (const auto& study : patient->GetChildren())
      for (const auto& series : study->GetChildren()) {
        PrintSeries(*series, out);
        ++series_count;
      }
  // Hidden entries are passed over as the program passes them over, and counted: a series in a
  // hidden folder would else vanish without a word.
  std::fprintf(out, "%d files filed, %d skipped, %d series", counts.filed, counts.skipped, series_count);
  if (counts.hidden > 0) std::fprintf(out, ", %d hidden entries passed over", counts.hidden);
  std::fprintf(out, "\n");
  return series_count;
}
