// atlasviews/WindowHistogram.h
// The transfer-function editor ("HistogramView" of the "Volume Visualization" form): the current
// scan volume's histogram with bars coloured through its transfer texture, the intensity window
// (fewer than two control points) or the control points and their polyline, and the scan
// threshold, with their values written in the series' own units. The pointer drags the window edges, the threshold and the points, adds points and
// opens three context menus. It keeps no copy of the transfer function: every operation works on
// the current volume of the scene's set and does nothing without one.
//
// Editor coordinates: a unit square over the control, x the place across the volume's value span
// (left its low end, right its high end: 0..1 for 8-bit data, a CT's own range in HU / 255),
// y the opacity (bottom 0). Window, threshold and point positions are kept as values and placed
// through the span, so a point's table entry, its square and the histogram bin of its value line
// up. Pixel tolerances are divided by the width or the height.
//
// Pointer rules (marker: 1 window minimum, 2 window maximum, 3 threshold):
//   move                        -> hovered marker within 6 px (the nearer one; on a tie the
//                                  threshold; only the threshold in edit mode), else the hovered
//                                  point within 6 px (the nearer horizontally; on a tie the lower
//                                  position)
//   left drag (step or release) -> the hovered marker, else the hovered point, follows the pointer
//                                  clamped to the square (the span's ends); with neither, the
//                                  release acts as a click
//   left click, edit mode       -> a point with a random opaque colour where none is hovered
//   right click                 -> "PresetContextMenu" on a point, else "EnabledContextMenu" in
//                                  edit mode, else "DisabledContextMenu"
// Control points are shared objects: in a 4D series the frames share them, so a dragged point
// moves in every frame that shares it. Every edit re-applies the volume's transfer function.
//
// Made by the form and owned by it, with its three menus. GUI thread only (it also writes the
// shared control points, which only the GUI thread edits).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "gui/ColorRGBA.h"
#include "gui/Control.h"
#include "volume/TransferFunctionPreset.h"

class BasicVolumeTexture;
class Histogram;
class HistogramDrawing;
class Menu;

class WindowHistogram : public Control {
 public:
  enum Marker : int32_t { kNoMarker = 0, kWindowMinimum = 1, kWindowMaximum = 2, kThreshold = 3 };
  static constexpr double kTolerancePixels = 6.0;
  static constexpr int32_t kMinimumHeight = 100;

  WindowHistogram(Control* parent, const std::string& name, int32_t top, int32_t left,
                  int32_t width, int32_t height);
  ~WindowHistogram() override;

  // The marker within 6 pixels of x (see the rules above), all in editor coordinates; pure, for
  // the pointer and the tests.
  static int32_t HitTestMarker(double x, double width, float threshold, float window_minimum,
                               float window_maximum, bool edit_mode);
  // The point within 6 pixels of (x, y) among the sorted points, whose positions are values over
  // the span low..high; empty when none.
  static std::shared_ptr<TransferFunctionPreset> FindPresetAt(
      const TransferFunctionPresetList& sorted, double x, double y, double width, double height,
      float low = 0.0f, float high = 1.0f);

  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  // The release that ends a right drag acts as a right click.
  void OnRightDrag(MouseEventArgs& event) override;
  int32_t MinimumHeight() override { return kMinimumHeight; }

  // Empties the current volume's control points and applies its transfer function (the table
  // falls back to the window ramp). The arguments of a menu item are not used.
  void OnClearTransferFunction(const std::string& unused, Control* target = nullptr);
  // "Change Color": the colour picker edits the menu's point; "Remove Preset" removes it (and
  // hides the picker when it edits that point).
  void OnChangeColor(const std::string& unused, Control* target);
  void OnRemovePreset(const std::string& unused, Control* target);
  // The picker's completion: the chosen colour goes into the point.
  void OnPresetColorChosen(const ColorRGBA& chosen);

  // Appends a point with that colour at (x, y), editor coordinates, to the current volume.
  void AddControlPointAt(const uint8_t color[4], float x, float y);
  // A point at (x, y) with a random opaque colour from the editor's own generator.
  void AddRandomColorPoint(float x, float y);

  bool EditMode() const { return edit_mode_; }
  int32_t HoveredMarker() const { return hovered_marker_; }
  const std::shared_ptr<TransferFunctionPreset>& HoveredPoint() const { return hovered_point_; }
  const std::shared_ptr<TransferFunctionPreset>& MenuPoint() const { return menu_point_; }
  Menu* DisabledMenu() const { return disabled_menu_.get(); }
  Menu* EnabledMenu() const { return enabled_menu_.get(); }
  Menu* PresetMenu() const { return preset_menu_.get(); }

 private:
  // The volume the editor works on; empty without a scene, a set or a current volume.
  static std::shared_ptr<BasicVolumeTexture> EditedVolume();
  bool Reaches(const MouseEventArgs& event);  // inside, or holding the capture
  double UnitX(const MouseEventArgs& event) const;
  double UnitY(const MouseEventArgs& event) const;
  void DrawHistogram(BasicVolumeTexture& volume);
  void DrawWindowAndPoints(BasicVolumeTexture& volume);
  // The span's ends along the bottom, the threshold and the window edges beside their lines, in
  // the series' own units (HU for a CT).
  void DrawValueLabels(BasicVolumeTexture& volume);

  bool edit_mode_ = false;
  std::unique_ptr<Menu> disabled_menu_, enabled_menu_, preset_menu_;
  std::shared_ptr<TransferFunctionPreset> hovered_point_;
  int32_t hovered_marker_ = kNoMarker;
  std::shared_ptr<TransferFunctionPreset> menu_point_;
  std::shared_ptr<TransferFunctionPreset> recoloured_point_;
  ColorRGBA picked_;  // what the colour picker edits
  std::mt19937 random_;
  std::weak_ptr<BasicVolumeTexture> drawn_volume_;
  std::unique_ptr<HistogramDrawing> drawing_;
};
