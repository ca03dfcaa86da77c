// volume/BMPSet.h
// The template scan of a body area, shown under the atlas when the body area's DICOM series
// cannot be loaded: <base>/Viewer/Scans/S<n>.tiny, a volume cache file shipped with the atlas,
// with its spacing taken from SliceThicknesses.xml.
// Held by a std::shared_ptr; made and loaded by the scene owner on the GUI thread.
#pragma once

#include <string>

#include "volume/BasicVolumeTexture.h"

class BMPSet : public BasicVolumeTexture {
 public:
  const char* GetNameOfClass() const override { return "BMPSet"; }

  // Loads the template scan of body area `identifier` (an integer); the folder takes no part in
  // finding the file. False when the identifier is no number or the file cannot be read.
  bool Load(const std::string& folder, const std::string& identifier);
};
