// volume/FunctionalGroupFrames.h
// What an object of functional groups (an Enhanced CT, as current scanners export a series in one
// file) states for each of its frames: position, orientation, pixel spacing, slice thickness and
// rescale, each taken from the frame's own groups or else the shared ones, through DCMTK's
// reading of the functional groups. Texts as a top-level element gives them (values joined with
// backslashes; "" when not stated). Plain data and stateless functions; any thread.
#pragma once

#include <string>
#include <vector>

class DcmItem;
class DcmTagKey;

struct FrameGroupTexts {
  std::string position, orientation, pixel_spacing, slice_thickness, rescale_slope, rescale_intercept;
};

struct FunctionalGroupFrames {
  std::vector<FrameGroupTexts> frames;  // one per frame, in frame order
};

// True, with the frames filled in, when the dataset holds a Per-frame Functional Groups Sequence;
// false for any other object (its top level states its geometry itself).
bool ReadFunctionalGroupFrames(DcmItem& dataset, FunctionalGroupFrames& read);

// Why the frames do not form one volume, "" when they do: every frame of one orientation, one
// pixel spacing and one rescale, each with a position of three numbers, as many frames as the
// object holds. Where the positions lie along the normal is the assembly's to judge.
std::string FrameGroupsVolumeProblem(const FunctionalGroupFrames& groups, long number_of_frames);

// The frame's text of one of the tags it holds (Image Position and Orientation (Patient), Pixel
// Spacing, Slice Thickness, Rescale Slope and Intercept); "" for any other tag.
std::string FrameGroupText(const FrameGroupTexts& frame, const DcmTagKey& tag);
