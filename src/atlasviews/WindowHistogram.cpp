/*
 * Draws a volume's histogram with the controls of its transfer function and turns pointer events
 * into edits of that volume. OnMouseMove decides what lies under the pointer and stores it; drags,
 * clicks and the right-click menus then act on that stored marker or point instead of testing
 * again. Each edit writes to the volume or to a shared control point and then calls
 * ApplyTransferFunction, while OnDraw reads everything back from the volume, so the two sides meet
 * only there and in the hover state. Recolouring takes two steps: OnChangeColor opens the picker,
 * and the picker's callback finishes the edit.
 */
#include "atlasviews/WindowHistogram.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "atlasviews/Scene.h"
#include "core/StringHelpers.h"
#include "gui/ColorForm.h"
#include "gui/CursorShape.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/HistogramDrawing.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr ColorRGBA kBackground{204, 204, 255, 255};
constexpr ColorRGBA kBorder{0, 0, 250, 255};
constexpr ColorRGBA kBlack{0, 0, 0, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kWindowGreen{0, 255, 0, 255};
constexpr ColorRGBA kThresholdOrange{255, 128, 0, 255};
constexpr ColorRGBA kHoveredBlue{128, 128, 255, 255};
constexpr float kPointSquarePixels = 6.0f;

// The colour's own alpha is ignored: the toolkit window's GuiAlpha is used instead, so the
// editor's lines and text share one opacity.
void GuiColor(const ColorRGBA& color) {
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
}

// Emits two vertices only, so it must be called between glBegin(GL_LINES) and glEnd, with
// MapUnitSquare in force.
void VerticalLine(float x) {
  glVertex2f(x, 0.0f);
  glVertex2f(x, 1.0f);
}

// The unit square over the control's area (own coordinates, y down).
void MapUnitSquare(int32_t width, int32_t height) {
  // The translation comes first in the code but acts last on a vertex: y is scaled by -height and
  // then moved down by height. With a height of 100, y = 0 lands at 100 (the bottom edge) and y =
  // 1 at 0 (the top edge).
  glTranslatef(0.0f, static_cast<float>(height), 0.0f);
  glScalef(static_cast<float>(width), -static_cast<float>(height), 1.0f);
}

// A value in the series' units: whole numbers for DICOM series (HU for a CT), two decimals for
// volumes kept 0..1.
std::string ValueText(float value, float unit) {
  // The unit both scales the value and picks the format: 0.2 with a unit of 255 gives "51", and
  // with a unit of 1 gives "0.20".
  return FormatString(unit > 1 ? "%.0f" : "%.2f", static_cast<double>(value) * unit);
}

// Plain function for the colour picker, which hands back the pointer given to Open. The cast is
// valid only because OnChangeColor passes a WindowHistogram there.
void ColorChosen(void* editor, const ColorRGBA* chosen) {
  if (editor != nullptr && chosen != nullptr)
    static_cast<WindowHistogram*>(editor)->OnPresetColorChosen(*chosen);
}

}  // namespace

WindowHistogram::WindowHistogram(Control* parent, const std::string& name, int32_t top,
                                 int32_t left, int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height),
      disabled_menu_(std::make_unique<Menu>(nullptr, "DisabledContextMenu")),
      enabled_menu_(std::make_unique<Menu>(nullptr, "EnabledContextMenu")),
      preset_menu_(std::make_unique<Menu>(nullptr, "PresetContextMenu")),
      random_(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  // Both toggle items are bound to the same edit_mode_ flag, and OnRightClick picks the menu by
  // that flag, so after one is chosen the next right click offers the other. Ending edit mode has
  // nothing left to store, since edits reach the volume as they are made.
  disabled_menu_->AddToggleItem("Edit Transfer Function", &edit_mode_);
  disabled_menu_->AddMemberItem("Clear Transfer Function", this,
                                &WindowHistogram::OnClearTransferFunction);
  enabled_menu_->AddToggleItem("Save Transfer Function", &edit_mode_);
  enabled_menu_->AddMemberItem("Reset Transfer Function", this,
                               &WindowHistogram::OnClearTransferFunction);
  preset_menu_->AddMemberItem("Change Color", this, &WindowHistogram::OnChangeColor);
  preset_menu_->AddMemberItem("Remove Preset", this, &WindowHistogram::OnRemovePreset);
}

// Defined here and not in the header, because the unique_ptr members need the complete Menu and
// HistogramDrawing types to destroy them, and the header only declares those.
WindowHistogram::~WindowHistogram() = default;

// ---- Hit tests
// -----------------------------------------------------------------------------------

int32_t WindowHistogram::HitTestMarker(double x, double width, float threshold,
                                       float window_minimum, float window_maximum, bool edit_mode) {
  // Turns the pixel tolerance into editor units: 6 pixels on a width of 300 is 0.02. The lower
  // bound of 1 avoids dividing by zero on a collapsed control.
  const double h = kTolerancePixels / std::max(width, 1.0);
  int32_t best = kNoMarker;
  double best_distance = 0;
  auto consider = [&](int32_t marker, double value) {
    const double distance = std::abs(value - x);
    if (distance > h) return;
    // The strict comparison lets the marker considered first win a tie, so the order of the calls
    // below is the priority: threshold, window minimum, window maximum. With the threshold at
    // 0.50, the minimum at 0.51 and x at 0.508, the distances are 0.008 and 0.002 and the minimum
    // wins.
    if (best == kNoMarker || distance < best_distance) {
      best = marker;
      best_distance = distance;
    }
  };
  consider(kThreshold, threshold);
  if (!edit_mode) {
    consider(kWindowMinimum, window_minimum);
    consider(kWindowMaximum, window_maximum);
  }
  return best;
}

std::shared_ptr<TransferFunctionPreset> WindowHistogram::FindPresetAt(
    const TransferFunctionPresetList& sorted, double x, double y, double width, double height,
    float low, float high) {
  const double hx = kTolerancePixels / std::max(width, 1.0);
  const double hy = kTolerancePixels / std::max(height, 1.0);
  const auto distance = [&](const TransferFunctionPreset& point) {
    // Positions are values, so they are brought into 0..1 before comparing with x: 300 in a span
    // of 0..1000 is 0.3. The span must not be empty, as its length is the divisor.
    return std::abs((static_cast<double>(point.position) - low) / (high - low) - x);
  };
  std::shared_ptr<TransferFunctionPreset> best;
  for (const auto& point : sorted) {
    if (distance(*point) > hx || std::abs(point->opacity - y) > hy) continue;
    // Height only decides whether a point qualifies; among those that do, horizontal distance
    // alone counts. The strict comparison keeps the earlier point on a tie, which is why the list
    // has to be sorted by position.
    if (!best || distance(*point) < distance(*best)) best = point;
  }
  return best;
}

// ---- The scene
// -----------------------------------------------------------------------------------

std::shared_ptr<BasicVolumeTexture> WindowHistogram::EditedVolume() const {
  // Looked up afresh on each call and not cached, so an edit goes to whichever volume is current
  // at that moment. The returned shared_ptr keeps that volume alive while the caller works on it.
  Scene* scene = scene_;
  if (scene == nullptr) return nullptr;
  const std::shared_ptr<VolumeTexture> set = scene->GetVolumeTexture();
  return set ? set->GetCurrentVolume() : nullptr;
}

bool WindowHistogram::Reaches(const MouseEventArgs& event) {
  const bool inside =
      event.x >= left && event.x < left + width && event.y >= top && event.y < top + height;
  // Holding the capture counts as being inside, so a gesture begun on the control goes on when the
  // pointer leaves its rectangle.
  return inside || Toolkit().Input.capture == this;
}

double WindowHistogram::UnitX(const MouseEventArgs& event) const {
  return (event.x - left) / std::max(width, 1);
}

// Flips the axis, as window y grows downwards and opacity upwards. Like UnitX it does not clamp,
// so a captured pointer outside the control can give values outside 0..1; OnLeftDrag clamps them
// itself.
double WindowHistogram::UnitY(const MouseEventArgs& event) const {
  return 1.0 - (event.y - top) / std::max(height, 1);
}

// ---- Pointer ------------------------------------------------------------------------------------

void WindowHistogram::OnMouseMove(MouseEventArgs& event) {
  if (event.handled || !Reaches(event) || scene_ == nullptr) return;
  // Cleared before testing, so that neither a marker nor a point from an earlier move remains when
  // nothing is hit or no volume is there.
  hovered_marker_ = kNoMarker;
  hovered_point_.reset();
  if (const auto volume = EditedVolume()) {
    const double x = UnitX(event);
    hovered_marker_ = HitTestMarker(x, width, volume->SpanFraction(volume->scan_threshold),
                                    volume->SpanFraction(volume->GetWindowMinimum()),
                                    volume->SpanFraction(volume->GetWindowMaximum()), edit_mode_);
    float low = 0, high = 1;
    volume->GetValueSpan(low, high);
    // Points are tested only when no marker was hit, so at most one of the two hover members is
    // set and a marker hides a point beneath it.
    if (hovered_marker_ == kNoMarker)
      hovered_point_ =
          FindPresetAt(volume->GetControlPoints(), x, UnitY(event), width, height, low, high);
  }
  SetCursorShape(hovered_marker_ != kNoMarker ? kSizeWECursor
                 : hovered_point_             ? kMoveCursor
                                              : kCrossCursor);
  event.handled = true;
}

void WindowHistogram::OnLeftDrag(MouseEventArgs& event) {
  const auto volume = EditedVolume();
  const float x = static_cast<float>(std::clamp(UnitX(event), 0.0, 1.0));
  const float y = static_cast<float>(std::clamp(UnitY(event), 0.0, 1.0));
  if (hovered_marker_ != kNoMarker && volume) {
    // SpanValue turns the editor place into a value of the volume, the opposite way to the
    // SpanFraction calls that place the markers for hit tests and drawing.
    const float value = volume->SpanValue(x);
    if (hovered_marker_ == kWindowMinimum) volume->SetWindowMinimum(value);
    if (hovered_marker_ == kWindowMaximum) volume->SetWindowMaximum(value);
    if (hovered_marker_ == kThreshold) volume->scan_threshold = value;
  } else if (hovered_point_) {
    // Without a volume a point keeps the editor's place as its value, as over a 0..1 span.
    hovered_point_->position = volume ? volume->SpanValue(x) : x;
    hovered_point_->opacity = y;
  } else {
    // With nothing to drag, steps with the button still down are left unhandled, and only the
    // release is passed on as a click.
    if (!event.leftDown) OnLeftClick(event);
    return;
  }
  if (volume) volume->ApplyTransferFunction();
  event.handled = true;
}

void WindowHistogram::OnLeftClick(MouseEventArgs& event) {
  if (!edit_mode_ || event.handled || !Reaches(event)) return;
  // A click on a hovered point adds nothing but is still marked handled below.
  if (!hovered_point_)
    AddRandomColorPoint(static_cast<float>(UnitX(event)), static_cast<float>(UnitY(event)));
  event.handled = true;
}

void WindowHistogram::OnRightClick(MouseEventArgs& event) {
  if (event.handled || !Reaches(event)) return;
  Menu* menu = enabled_menu_.get();
  if (hovered_point_) {
    // Kept apart from hovered_point_, which the next pointer move may clear or change before a
    // menu item is chosen.
    menu_point_ = hovered_point_;
    menu = preset_menu_.get();
  } else if (!edit_mode_) {
    menu = disabled_menu_.get();
  }
  menu->OpenAt(Toolkit().Input.current, this);
  event.handled = true;
}

void WindowHistogram::OnRightDrag(MouseEventArgs& event) {
  if (!event.rightDown) OnRightClick(event);
}

// ---- Edits --------------------------------------------------------------------------------------

void WindowHistogram::AddControlPointAt(const uint8_t color[4], float x, float y) {
  const auto volume = EditedVolume();
  if (!volume) return;
  // The place becomes a value of the volume before it is stored, so the point keeps its meaning in
  // the data and not its place in the control.
  volume->AddControlPoint(MakeTransferFunctionPreset(volume->SpanValue(x), y, color));
  volume->ApplyTransferFunction();
}

void WindowHistogram::AddRandomColorPoint(float x, float y) {
  std::uniform_int_distribution<int> byte(0, 255);
  uint8_t color[4];
  color[2] = static_cast<uint8_t>(byte(random_));  // blue first, then green, then red
  color[1] = static_cast<uint8_t>(byte(random_));
  color[0] = static_cast<uint8_t>(byte(random_));
  // The colour's alpha is constant; the point's opacity comes from y.
  color[3] = 255;
  AddControlPointAt(color, x, y);
}

void WindowHistogram::OnClearTransferFunction(const std::string&, Control*) {
  const auto volume = EditedVolume();
  if (!volume) return;
  // With no points left, drawing also returns to the window lines and their labels, which appear
  // below two points.
  volume->SetControlPoints({});
  volume->ApplyTransferFunction();
}

void WindowHistogram::OnChangeColor(const std::string&, Control*) {
  ColorForm* picker = TheColorForm();
  if (picker == nullptr || !menu_point_) return;
  recoloured_point_ = menu_point_;
  const uint8_t* bytes = recoloured_point_->color;
  // The picker receives the address of this copy, so it is a member that outlives the call and not
  // a local variable.
  picked_ = ColorRGBA{bytes[0], bytes[1], bytes[2], bytes[3]};
  picker->Open(&picked_, this, ColorChosen);
}

void WindowHistogram::OnPresetColorChosen(const ColorRGBA& chosen) {
  if (recoloured_point_ && menu_point_) {
    const uint8_t bytes[4] = {chosen.r, chosen.g, chosen.b, chosen.a};
    std::copy(bytes, bytes + 4, recoloured_point_->color);
    std::copy(bytes, bytes + 4, menu_point_->color);
    if (const auto volume = EditedVolume()) volume->ApplyTransferFunction();
  }
  // Ends the recolouring: a further completion changes nothing until OnChangeColor sets a point
  // again.
  recoloured_point_.reset();
}

void WindowHistogram::OnRemovePreset(const std::string&, Control*) {
  const auto volume = EditedVolume();
  if (!menu_point_ || !volume) return;
  ColorForm* picker = TheColorForm();
  // Closes the picker and forgets its point before the removal, so a late colour choice is not
  // written into a point that has left the volume.
  if (picker != nullptr && recoloured_point_ == menu_point_) {
    picker->Hide();
    recoloured_point_.reset();
  }
  volume->RemoveControlPoint(menu_point_);
  menu_point_.reset();
  volume->ApplyTransferFunction();
}

// ---- Drawing ------------------------------------------------------------------------------------

void WindowHistogram::OnDraw() {
  FillRect(kBackground);
  const auto volume = EditedVolume();
  if (!volume) return;
  // Saves the line width, current colour and texture state that the three drawing steps change, so
  // they do not leak into the controls drawn afterwards.
  GL::PushAttrib(GL_TEXTURE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  DrawHistogram(*volume);
  DrawWindowAndPoints(*volume);
  DrawValueLabels(*volume);
  GL::PopAttrib();
  DrawBorder(kBorder);
}

void WindowHistogram::DrawHistogram(BasicVolumeTexture& volume) {
  const Histogram& histogram = volume.GetHistogram();
  // The drawing is rebuilt only when another volume is shown. Comparing through the weak pointer
  // also covers a destroyed volume: lock() then gives null, so a new volume at the same address is
  // not taken for the old one.
  if (drawn_volume_.lock().get() != &volume || !drawing_) {
    drawing_ = std::make_unique<HistogramDrawing>(histogram);
    drawn_volume_ = volume.weak_from_this();
  }
  GL::PushMatrix();
  bool scissor = false;
  PushScissor(*this, scissor);
  MapUnitSquare(width, height);
  // Makes each line as wide as a bin's share of the control, so neighbouring bars meet: 512 pixels
  // for 256 bins gives 2 pixels.
  glLineWidth(static_cast<float>(width) / std::max(histogram.BinCount(), 1));
  GuiColor(kBlack);
  drawing_->DrawOutline();
  GuiColor(kWhite);
  drawing_->DrawBars(volume.TransferTexture());
  PopScissor(scissor);
  GL::PopMatrix();
}

void WindowHistogram::DrawWindowAndPoints(BasicVolumeTexture& volume) {
  const TransferFunctionPresetList points = volume.GetControlPoints();
  glLineWidth(2.0f);
  GL::PushMatrix();
  MapUnitSquare(width, height);
  glBegin(GL_LINES);
  // With no points or a single one the window is shown: a ramp from opacity 0 at its minimum to 1
  // at its maximum, with a vertical line at each edge. A single point still gets its square below.
  if (points.size() < 2) {
    const float low = volume.SpanFraction(volume.GetWindowMinimum());
    const float high = volume.SpanFraction(volume.GetWindowMaximum());
    GuiColor(kWindowGreen);
    glVertex2f(low, 0.0f);
    glVertex2f(high, 1.0f);
    VerticalLine(low);
    VerticalLine(high);
  }
  GuiColor(kThresholdOrange);
  VerticalLine(volume.SpanFraction(volume.scan_threshold));
  glEnd();
  GL::PopMatrix();

  // Points in pixels, so that their squares keep their size.
  auto pixel = [&](const TransferFunctionPreset& point) {
    // Does by hand what MapUnitSquare does with the matrix, which has been popped: a fraction of
    // 0.25 on a width of 400 gives x = 100, and an opacity of 0.75 on a height of 100 gives y =
    // 25.
    return std::pair<float, float>(volume.SpanFraction(point.position) * static_cast<float>(width),
                                   (1.0f - point.opacity) * static_cast<float>(height));
  };
  if (points.size() >= 2) {
    glLineWidth(1.0f);
    GuiColor(kBlack);
    glBegin(GL_LINE_STRIP);
    for (const auto& point : points) {
      const auto [px, py] = pixel(*point);
      glVertex2f(px, py);
    }
    glEnd();
  }
  glLineWidth(1.25f);
  const float half = kPointSquarePixels / 2;
  for (const auto& point : points) {
    // Compares the shared pointers, not the contents, so of two points with equal values only the
    // hovered object turns blue.
    GuiColor(point == hovered_point_ ? kHoveredBlue : kBlack);
    const auto [px, py] = pixel(*point);
    glBegin(GL_LINE_LOOP);
    glVertex2f(px - half, py - half);
    glVertex2f(px + half, py - half);
    glVertex2f(px + half, py + half);
    glVertex2f(px - half, py + half);
    glEnd();
  }
}

void WindowHistogram::DrawValueLabels(BasicVolumeTexture& volume) {
  Font* font = Toolkit().DefaultFont.get();
  if (font == nullptr) return;
  const float unit = volume.value_unit;
  const int32_t line = font->LineHeight();
  const double right = static_cast<double>(width) - 2;
  // Beside a line at the editor x: to its right, or to its left where the text would leave it.
  auto beside = [&](const std::string& text, float x, int32_t row, bool left_first) {
    const double at = static_cast<double>(x) * width;
    const int32_t text_width = font->TextWidth(text);
    // Example with a width of 200 and a text 40 wide: at x = 0.95 the line is at 190, the text
    // would end at 233, past 198, and so starts at 147. With left_first at x = 0.05 the start of
    // -33 is too small and becomes 13.
    double from = left_first ? at - 3 - text_width : at + 3;
    if (from + text_width > right) from = at - 3 - text_width;
    if (from < 2) from = std::min(at + 3, right - text_width);
    // The last bound favours the start of the text: if it is wider than the control, it begins at
    // 2 and runs over on the right.
    font->DrawText(text, std::max(from, 2.0), 2 + row * line);
  };
  float low = 0, high = 1;
  volume.GetValueSpan(low, high);
  GuiColor(kBlack);
  const int32_t bottom = height - line - 2;
  font->DrawText(ValueText(low, unit), 2, bottom);
  const std::string high_text = ValueText(high, unit);
  font->DrawText(high_text, right - font->TextWidth(high_text), bottom);
  GuiColor(kThresholdOrange);
  beside(ValueText(volume.scan_threshold, unit), volume.SpanFraction(volume.scan_threshold), 0,
         false);
  if (volume.GetControlPoints().size() < 2) {
    GuiColor(kWindowGreen);
    const float minimum = volume.GetWindowMinimum(), maximum = volume.GetWindowMaximum();
    // The window labels use row 1, below the threshold's row 0, so they do not cover it when the
    // lines are close. The minimum prefers the left and the maximum the right, which keeps the two
    // apart in a narrow window.
    beside(ValueText(minimum, unit), volume.SpanFraction(minimum), 1, true);
    beside(ValueText(maximum, unit), volume.SpanFraction(maximum), 1, false);
  }
}
