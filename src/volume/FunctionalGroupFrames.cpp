/*
 * Turns DCMTK's functional groups into plain texts per frame, then judges from those texts whether
 * the frames can be stacked. ReadFunctionalGroupFrames has to run first: it leaves a field empty
 * where the group is absent or its read fails. FrameGroupsVolumeProblem then compares the texts
 * and returns the first obstacle it meets as a phrase for a message, and FrameGroupText hands the
 * texts out by tag.
 */
#include "volume/FunctionalGroupFrames.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmfg/fginterface.h>
#include <dcmtk/dcmfg/fgpixeltransform.h>
#include <dcmtk/dcmfg/fgpixmsr.h>
#include <dcmtk/dcmfg/fgplanor.h>
#include <dcmtk/dcmfg/fgplanpo.h>

#include <cmath>
#include <set>
#include <utility>

#include "core/PrintableText.h"
#include "core/StringHelpers.h"

namespace {
// A failed read becomes "", the same as a value not stated. Trimming keeps padding from making two
// equal values look different in Differing.
std::string Text(const OFString& text, const OFCondition& read) { return read.good() ? Trim(text.c_str()) : ""; }

// Pixel Measures are read as numbers only: written back as a decimal text of every value held.
template <typename Getter>
std::string Numbers(Getter get, unsigned long count) {
  std::string text;
  for (unsigned long i = 0; i < count; ++i) {
    Float64 value = 0;
    // The first value that cannot be read ends the text, so a spacing with one readable value of
    // two gives "0.7" and no backslash.
    if (get(value, i).bad()) break;
    // Ten significant digits: spacings that differ only beyond them give the same text and count
    // as equal in Differing.
    text += (i > 0 ? "\\" : "") + FormatString("%.10g", value);
  }
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + PrintableText(text) + "\""; }

// "its frames state 2 pixel spacings ("0.7\0.7" in frame 1, "0.8\0.8" in frame 21)".
std::string Differing(const FunctionalGroupFrames& groups, std::string FrameGroupTexts::*field,
                      const char* what) {
  std::set<std::string> seen;
  std::string examples;
  for (size_t f = 0; f < groups.frames.size(); ++f) {
    const std::string& text = groups.frames[f].*field;
    // A repeated text is skipped, but each new one is counted even after the two examples are
    // full. Texts A, A, B, C report 3 values and name A in frame 1 and B in frame 3. An empty text
    // counts as a value too, so a frame that states nothing differs from one that does.
    if (!seen.insert(text).second) continue;
    if (seen.size() <= 2)
      examples += (seen.size() > 1 ? ", " : "") + Quoted(text) + " in frame " + std::to_string(f + 1);
  }
  if (seen.size() <= 1) return "";
  return "its frames state " + std::to_string(seen.size()) + " " + what + " (" + examples + ")";
}
}  // namespace

bool ReadFunctionalGroupFrames(DcmItem& dataset, FunctionalGroupFrames& read) {
  // Cleared before the early return, so that a false result never leaves the frames of an earlier
  // object behind.
  read.frames.clear();
  if (!dataset.tagExists(DCM_PerFrameFunctionalGroupsSequence)) return false;
  FGInterface groups;
  groups.read(dataset);  // what it cannot read stays unstated, and is refused by what is missing
  const size_t count = groups.getNumberOfFrames();
  read.frames.resize(count);
  for (size_t f = 0; f < count; ++f) {
    FrameGroupTexts& frame = read.frames[f];
    const auto number = static_cast<Uint32>(f);
    OFString text;
    // A null from the cast means the frame has no such group, and its field stays "". Position -1
    // asks for all values joined by backslashes. Text takes the string by reference, so it sees
    // what the getter in its second argument wrote.
    if (auto* position = dynamic_cast<FGPlanePosPatient*>(groups.get(number, DcmFGTypes::EFG_PLANEPOSPATIENT)))
      frame.position = Text(text, position->getImagePositionPatient(text, -1));
    if (auto* orientation =
            dynamic_cast<FGPlaneOrientationPatient*>(groups.get(number, DcmFGTypes::EFG_PLANEORIENTPATIENT)))
      frame.orientation = Text(text, orientation->getImageOrientationPatient(text, -1));
    if (auto* measures = dynamic_cast<FGPixelMeasures*>(groups.get(number, DcmFGTypes::EFG_PIXELMEASURES))) {
      frame.pixel_spacing =
          Numbers([&](Float64& v, unsigned long i) { return measures->getPixelSpacing(v, i); }, 2);
      frame.slice_thickness =
          Numbers([&](Float64& v, unsigned long i) { return measures->getSliceThickness(v, i); }, 1);
    }
    if (auto* transformation =
            dynamic_cast<FGPixelValueTransformation*>(groups.get(number, DcmFGTypes::EFG_PIXELVALUETRANSMETA))) {
      frame.rescale_slope = Text(text, transformation->getRescaleSlope(text, 0));
      frame.rescale_intercept = Text(text, transformation->getRescaleIntercept(text, 0));
    }
  }
  return true;
}

std::string FrameGroupsVolumeProblem(const FunctionalGroupFrames& groups, long number_of_frames) {
  if (groups.frames.empty()) return "its functional groups describe no frame";
  if (static_cast<long>(groups.frames.size()) != number_of_frames)
    return FormatString("its functional groups describe %zu frames, its Number of Frames states %ld",
                        groups.frames.size(), number_of_frames);
  for (size_t f = 0; f < groups.frames.size(); ++f) {
    const std::string& position = groups.frames[f].position;
    const std::vector<std::string> values = Split(position, '\\');
    // "0\0" splits into two values and is refused, as is a third value that is not finite.
    bool numbers = values.size() == 3;
    for (const std::string& value : values) numbers = numbers && IsNumber(Trim(value)) && std::isfinite(ToDouble(Trim(value)));
    // Tested ahead of the number check, so that a missing position is reported as missing and not
    // as malformed.
    if (position.empty()) return "its frame " + std::to_string(f + 1) + " states no position (Plane Position Sequence)";
    if (!numbers)
      return "its frame " + std::to_string(f + 1) + "'s Image Position (Patient) " + Quoted(position) +
             " is not three numbers";
  }
  // The order decides which difference is reported when there are several. Slice thickness is not
  // compared, so frames that differ only in it pass.
  for (const auto& [field, what] : {std::pair{&FrameGroupTexts::orientation, "orientations"},
                                    std::pair{&FrameGroupTexts::pixel_spacing, "pixel spacings"},
                                    std::pair{&FrameGroupTexts::rescale_slope, "rescale slopes"},
                                    std::pair{&FrameGroupTexts::rescale_intercept, "rescale intercepts"}}) {
    const std::string differing = Differing(groups, field, what);
    if (!differing.empty()) return differing;
  }
  return "";
}

std::string FrameGroupText(const FrameGroupTexts& frame, const DcmTagKey& tag) {
  if (tag == DCM_ImagePositionPatient) return frame.position;
  if (tag == DCM_ImageOrientationPatient) return frame.orientation;
  if (tag == DCM_PixelSpacing) return frame.pixel_spacing;
  if (tag == DCM_SliceThickness) return frame.slice_thickness;
  if (tag == DCM_RescaleSlope) return frame.rescale_slope;
  if (tag == DCM_RescaleIntercept) return frame.rescale_intercept;
  return "";
}
