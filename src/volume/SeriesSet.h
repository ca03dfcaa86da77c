// volume/SeriesSet.h
// The scan volume of one DICOM series, loaded by scan number or by Series Instance UID: from a
// cache file when one exists (beside the scans first, then <base>/Images/), otherwise from the
// DICOM files below the scan folder, assembled, copied in and cached for next time.
// Held by a std::shared_ptr; made and loaded by the scene owner on the GUI thread.
#pragma once

#include <string>
#include <vector>

#include <itkImage.h>

#include "volume/BasicVolumeTexture.h"
#include "volume/ImportDicomSeries.h"

class SeriesSet : public BasicVolumeTexture {
 public:
  SeriesSet();
  const char* GetNameOfClass() const override { return "SeriesSet"; }

  // Loads the series; identifier is a scan number (fewer than 3 characters that read as an
  // integer) or a Series Instance UID. True on success; failures are shown or logged here.
  bool Load(const std::string& folder, const std::string& identifier);

  // Copies an assembled image in: its size and spacing, voxels = values / 255. A series whose
  // values leave 0..255 keeps them in a float texture, with its own value range as minimum and
  // maximum, as its value span and as its first window. Computes the cache key; returns true.
  bool SetImageData(const std::string& series_name, const FloatVolume& image);

 private:
  bool LoadFromDicom(const std::string& folder, const std::string& uid);
  // The value span, the first window and the threshold from minimum and maximum: 0..1, or the
  // series' own range when its values leave 0..255; the threshold at the span's low end. Under
  // the volume lock.
  void WindowOwnRange();
  // SetImageData without the copy when the image's samples lie in samples (the buffer it was
  // assembled in), which then becomes the voxels.
  bool TakeImageData(const std::string& series_name, const FloatVolume& image, std::vector<float> samples);
};

// <base>/Images/Series.<SHA-1 of the UID>.set, where loads write their cache.
std::string SeriesCachePath(const std::string& uid);
