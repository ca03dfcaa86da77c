// viewer/shell/standins/DataDazo.h
// Stand-in for the atlas scene's owner until it exists: the frame's stereo offsets and the slice
// keys go through it, but no scene owner is ever made, so TheDataDazo() stays empty and those calls
// do not happen. The view-settings record holds only the fields the frame uses. Replaced (and this
// file removed) when the atlas scene lands. Main thread.
#pragma once

#include <memory>

// The view settings the stereo frame shifts per eye.
struct CurrentDrawSettings {
  double TranslateX2D = 0;
  double TranslateX3D = 0;
  double StereoTranslateX2D = 0;
  double StereoTranslateX3D = 0;
  bool ReverseEyes = false;
};

class BodyArea {
 public:
  void SliceUp() {}
  void SliceDown() {}
  double VolumeSizeLength() const { return 0; }  // length of the area's volume extent
};

class DataDazo {
 public:
  BodyArea* CurrentBodyArea() const { return nullptr; }
  std::shared_ptr<CurrentDrawSettings> DrawSettings() const { return nullptr; }
};

// The one scene owner; empty (the stand-in never makes one).
DataDazo* TheDataDazo();
