// volume/SeriesAssembly.h
// The assembly of a filed series into one block of float planes, without the registration
// library: which images take part (the most common orientation, on a tie the one nearest axial),
// where each of their frames lies along the slice normal, the volume's size, origin and spacing,
// and the decoded samples (after the modality rescale and, for RT dose, the dose grid scaling).
// A series that cannot give a true volume is refused with the reason in the user's words: two
// images at one position, an image that cannot be decoded, an image of another size, a missing
// image or a change of step (planes not evenly spaced), an image without a position among others,
// an image of another pixel spacing, a spacing that is not above zero, images that are not axial,
// an object of functional groups whose frames form no volume, a volume larger than the import
// makes, and what StoredImageProblems refuses before decoding. What a volume shows otherwise than
// scanned (images of another orientation left out, a gantry tilt) goes into its AssemblyNotes.
// ImportDicomSeries::LoadVolume wraps it.
// Stateless functions; runs on the calling thread and decodes images on helpers of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "volume/AssemblyNotes.h"
#include "volume/ImportDicomImage.h"

struct SeriesGeometry {
  std::array<int32_t, 3> size{};  // columns, rows, planes
  std::array<double, 3> origin{};
  std::array<double, 3> spacing{};
  DirectionMatrix direction{};  // all zeros when the images state no orientation
};

// Memory for size[0] * size[1] * size[2] floats, owned by the caller and kept while the volume is
// used; asked for once the geometry is known and before any sample is written. nullptr refuses
// the series as too large.
using PlaneStorage = std::function<float*(const std::array<int32_t, 3>& size)>;

// Assembles the images that have rows and columns of one orientation (the most common; on a tie
// the one nearest axial), one plane per frame, ordered along the normal; "" on success with the
// geometry and the notes filled in, else why not. The storage is asked for only when the geometry
// holds.
std::string AssembleSeriesPlanes(std::vector<std::shared_ptr<ImportDicomImage>> images, const PlaneStorage& storage,
                                 SeriesGeometry& geometry, AssemblyNotes& notes);
// One multi-frame image, its frames ordered along the normal by their offsets, with the image's
// own spacing where the offsets state none; an object that states a position per frame in its
// functional groups (an Enhanced CT) is assembled as a series of its frames.
std::string AssembleMultiFrameImage(ImportDicomImage& image, const PlaneStorage& storage, SeriesGeometry& geometry,
                                    AssemblyNotes& notes);

// How the image is named in messages: its file, else its SOP Instance UID.
std::string ImageDisplayName(ImportDicomImage& image);
