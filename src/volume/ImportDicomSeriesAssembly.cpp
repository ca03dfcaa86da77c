// The assembly of a series into one float volume of the registration library:
// ImportDicomSeries::LoadVolume and ImportDicomSeries::LoadMultiFrameVolume, which place the
// planes SeriesAssembly makes in an itk::Image. Called on one thread; the volume it returns is
// the caller's alone.
#include <itkImage.h>

#include <cmath>
#include <new>

#include "core/Log.h"
#include "core/PrintableText.h"
#include "core/StringHelpers.h"
#include "core/VolumeLimits.h"
#include "platform/MemoryAdvice.h"
#include "volume/ImportDicomSeries.h"
#include "volume/SeriesAssembly.h"

namespace {
FloatVolume::Pointer NewVolume(const std::array<int32_t, 3>& size, const VolumeStorage& storage) {
  FloatVolume::Pointer volume = FloatVolume::New();
  FloatVolume::SizeType extent;
  for (int i = 0; i < 3; ++i) extent[i] = static_cast<FloatVolume::SizeValueType>(size[i]);
  volume->SetRegions(FloatVolume::RegionType(extent));
  if (storage) {
    const size_t count = extent[0] * extent[1] * extent[2];
    volume->GetPixelContainer()->SetImportPointer(storage(count), count, false);
  } else {
    volume->Allocate();  // not cleared: every plane is written before the volume is offered
    // Its pages mapped in one call: written plane after plane, a 16384 x 16384 image took a
    // fault for each of its 262,144 small pages, each costly on a virtual machine.
    const size_t count = extent[0] * extent[1] * extent[2];
    platform::PrefaultPages(volume->GetBufferPointer(), count * sizeof(float));
  }
  return volume;
}

// Images without Image Orientation (Patient) have an all-zero direction, which ITK refuses as
// singular; such a volume keeps ITK's identity direction (the scan volume keeps no direction).
void SetDirection(FloatVolume& volume, const DirectionMatrix& d) {
  const double determinant = d[0] * (d[4] * d[8] - d[5] * d[7]) - d[1] * (d[3] * d[8] - d[5] * d[6]) +
                             d[2] * (d[3] * d[7] - d[4] * d[6]);
  if (determinant == 0 || !std::isfinite(determinant)) return;
  FloatVolume::DirectionType matrix;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned column = 0; column < 3; ++column) matrix(row, column) = d[row * 3 + column];
  volume.SetDirection(matrix);
}

// Runs one assembly into a new volume; the volume when it succeeded, else empty with the reason.
template <typename Assemble>
FloatVolume::Pointer AssembleInto(const VolumeStorage& storage, std::string* refusal, AssemblyNotes* notes,
                                  Assemble assemble) {
  std::string reason;
  try {
    FloatVolume::Pointer volume;
    SeriesGeometry geometry;
    AssemblyNotes said;
    reason = assemble(
        [&](const std::array<int32_t, 3>& size) {
          volume = NewVolume(size, storage);
          return volume->GetBufferPointer();
        },
        geometry, said);
    if (reason.empty()) {
      volume->SetOrigin(geometry.origin.data());
      volume->SetSpacing(geometry.spacing.data());
      SetDirection(*volume, geometry.direction);
      for (const std::string& note : NoteTexts(said)) Log("Volume of the series: " + note);
      if (notes != nullptr) *notes = said;
      return volume;
    }
  } catch (const itk::MemoryAllocationError&) {
    reason = kVolumeDoesNotFit;
  } catch (const itk::ExceptionObject& e) {
    reason = MakeString(e.GetLocation()) + "(" + UIntToString(e.GetLine()) + "): " + MakeString(e.GetDescription());
  } catch (const std::bad_alloc&) {
    reason = kVolumeDoesNotFit;
  } catch (...) {
    reason = "Unknown exception 2";
  }
  Log("No volume: " + PrintableText(reason));
  if (refusal != nullptr) *refusal = reason;
  return nullptr;
}
}  // namespace

FloatVolume::Pointer ImportDicomSeries::LoadVolume(const VolumeStorage& storage, std::string* refusal,
                                                  AssemblyNotes* notes) {
  SortImages();
  const std::vector<std::shared_ptr<ImportDicomImage>> images = GetChildren();
  if (images.size() == 1 && IsMultiFrame()) return LoadMultiFrameVolume(storage, refusal, notes);
  return AssembleInto(storage, refusal, notes,
                      [&](const PlaneStorage& planes, SeriesGeometry& geometry, AssemblyNotes& said) {
                        return AssembleSeriesPlanes(images, planes, geometry, said);
                      });
}

FloatVolume::Pointer ImportDicomSeries::LoadMultiFrameVolume(const VolumeStorage& storage, std::string* refusal,
                                                            AssemblyNotes* notes) {
  const std::vector<std::shared_ptr<ImportDicomImage>> images = GetChildren();
  return AssembleInto(storage, refusal, notes,
                      [&](const PlaneStorage& planes, SeriesGeometry& geometry, AssemblyNotes& said) -> std::string {
                        if (images.empty()) return "no images";
                        return AssembleMultiFrameImage(*images.front(), planes, geometry, said);
                      });
}
