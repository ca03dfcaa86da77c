// volume/ScanDescriptionFiles.h
// The scan description files under <base>/Viewer/Scans/: SliceThicknesses.xml, one "BodyArea"
// element per body area (slice thickness, extents and, for a scan loaded by number, the initial
// "Texture" window), and <n>/SeriesInstanceUID.xml, which names the DICOM series of scan n.
// Stateless readers; any thread (the volume's own locks guard what they set).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class BasicVolumeTexture;
class TiXmlElement;

std::string SliceThicknessesPath();  // <base>/Viewer/Scans/SliceThicknesses.xml

// Calls visit, in document order, for each "BodyArea" element whose "Area" is the number in
// decimal; until visit returns false. Nothing when the file, its root "SliceThicknesses" or a
// "BodyArea" child is missing.
void VisitBodyAreas(int32_t area, const std::function<bool(const TiXmlElement&)>& visit);

// The Series Instance UID of scan n, logged as "Series Instance UID: ..."; "" when the file is
// missing, unreadable or has no root "DicomSeries".
std::string ReadSeriesInstanceUid(int32_t scan);

// Applies the "Texture" of scan n's first "BodyArea" that has one: the window centre and width
// (0 when absent) as the window clamped to 0..1, and "ScanThreshold" when present.
void ReadSliceThicknesses(BasicVolumeTexture& volume, int32_t scan);
