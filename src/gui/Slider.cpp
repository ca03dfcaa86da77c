/*
 * Turns pointer, wheel and menu input into a position along a track, keeps it in step with an
 * optional bound float, and draws the result. Pointer and wheel handlers set position_, pass it to
 * the float through WriteBoundValue and then notify the parent; RefreshPosition goes the other way
 * on updates, reads and drawing. While bound, the float therefore wins: a new position has to be
 * written out before the next refresh or it is lost. Pictures and the context menu are shared
 * between sliders.
 */
#include "gui/Slider.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"
#include "gui/TexturedQuad.h"
#include "gui/ToolkitPictures.h"
#include "gui/Tooltip.h"

namespace {

// Program resources of the slider pictures.
constexpr int kHandlePicture = 119;
constexpr int kHorizontalCapPicture = 120;
constexpr int kVerticalCapPicture = 121;
constexpr int kHorizontalTrackPicture = 122;
constexpr int kVerticalTrackPicture = 123;

constexpr float kWheelStep = 1.0f / 16.0f;
constexpr ColorRGBA kDisabledHandle{128, 128, 128, 255};

const GLTexture& CapPicture(bool horizontal) {
  return ToolkitPicture(horizontal ? kHorizontalCapPicture : kVerticalCapPicture);
}
const GLTexture& TrackPicture(bool horizontal) {
  return ToolkitPicture(horizontal ? kHorizontalTrackPicture : kVerticalTrackPicture);
}

// "SliderContextMenu", made by the first slider and kept for the whole run. Its items act on the
// slider it was opened for.
Menu* SharedSliderMenu() {
  // The static initialiser runs once, on the first call, so later sliders get the same menu. It
  // holds no slider; the one acted on arrives as the callback's target.
  static Menu* const shared = [] {
    auto* made = new Menu(nullptr, "SliderContextMenu");
    for (const char* item : {"Set Minimum", "Set Default", "Set Maximum"}) {
      made->AddCallbackItem(item, [](const std::string& text, Control* target) {
        // A target that is null or not a Slider is ignored.
        if (auto* slider = dynamic_cast<Slider*>(target)) slider->ChooseFromMenu(text);
      });
    }
    return made;
  }();
  return shared;
}

// The alpha comes from the window's GuiAlpha; the colour's own alpha is not used.
void SetSliderColor(const ColorRGBA& color) { glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha); }

void BindPicture(const GLTexture& picture) { glBindTexture(GL_TEXTURE_2D, picture.Id()); }

}  // namespace

Slider::Slider(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height, bool horizontal)
    : Control(parent, name, top, left, width, height), horizontal_(horizontal) {
  CapPicture(horizontal);
  TrackPicture(horizontal);
  ToolkitPicture(kHandlePicture);
  menu = SharedSliderMenu();
}

void Slider::Bind(float* value, float minimum, float maximum, float defaultValue) {
  value_ = value;
  minimum_ = minimum;
  maximum_ = maximum;
  default_ = defaultValue;
}

void Slider::RefreshPosition() {
  if (value_ == nullptr || maximum_ == minimum_) return;
  // With a range of 10 to 30, a value of 15 gives 0.25 and a value of 40 gives 1.5, since nothing
  // is clamped here.
  position_ = (*value_ - minimum_) / (maximum_ - minimum_);
}

void Slider::WriteBoundValue() {
  // The inverse of RefreshPosition: position 0.25 in a range of 10 to 30 writes 15.
  if (value_ != nullptr) *value_ = minimum_ + (maximum_ - minimum_) * position_;
}

float Slider::GetPosition() {
  RefreshPosition();
  return position_;
}

void Slider::SetPosition(float position) {
  position_ = position;
  WriteBoundValue();
}

float Slider::Value() { return value_ != nullptr ? *value_ : position_; }

int32_t Slider::CapLength() const {
  const GLTexture& cap = CapPicture(horizontal_);
  return horizontal_ ? cap.ImageWidth() : cap.ImageHeight();
}

// Half a cap at each end is dead travel. With start 0, length 118 and cap 18, a pointer at 8 gives
// 0, one at 110 gives 1, and one at 59 gives (59 - 9) / 100 = 0.5.
float Slider::PositionFromPointer(double at, int32_t start, int32_t length, int32_t cap) {
  const float pointer = static_cast<float>(at);
  const int32_t half = cap / 2;
  if (pointer < static_cast<float>(start + half)) return 0.0f;
  if (pointer > static_cast<float>(start + length - half)) return 1.0f;
  // A slider no longer than its two caps has no track to divide: the pointer sits on its middle.
  if (length <= cap) return 0.0f;
  return (pointer - static_cast<float>(start + half)) / static_cast<float>(length - cap);
}

int32_t Slider::HandleCentre() {
  const int32_t cap = CapLength();
  const int32_t travel = (horizontal_ ? width : height) - cap;
  // With width 118, cap 18 and position 0.5 this is 50 + 9 + 2 = 61. The cast drops the fraction
  // of the travel.
  return static_cast<int32_t>(static_cast<float>(travel) * GetPosition()) + cap / 2 + 2;
}

void Slider::OnUpdate() { RefreshPosition(); }

bool Slider::Accepts(const MouseEventArgs& event) {
  if (disabled || event.handled) return false;
  // Either test is enough, so a pointer outside the rectangle still counts while this is the hover
  // control.
  return IsHoverControl(this) || Contains(event);
}

bool Slider::TrackPointer(MouseEventArgs& event) {
  if (!Accepts(event)) return false;
  SetKeyboardFocus(nullptr);
  position_ = horizontal_ ? PositionFromPointer(event.x, left, width, CapLength())
                          : PositionFromPointer(event.y, top, height, CapLength());
  // Written before the parent is told, so its handler already finds the new value in the bound
  // float.
  WriteBoundValue();
  NotifyParent();
  event.handled = true;
  return true;
}

void Slider::OnLeftClick(MouseEventArgs& event) {
  TrackPointer(event);
  // Runs even when TrackPointer refused the event.
  BringToFront();
}

void Slider::OnLeftDrag(MouseEventArgs& event) {
  TrackPointer(event);
  BringToFront();
}

void Slider::OnRightClick(MouseEventArgs& event) {
  // With a GuiAlpha of 0 the event is left unhandled and no menu opens.
  if (event.handled || Toolkit().Window.GuiAlpha == 0) return;
  if (menu != nullptr) {
    menu->OpenAt(Toolkit().Input.current, this);
    NotifyParent();
  }
  event.handled = true;
}

void Slider::OnRightDrag(MouseEventArgs& event) {
  if (!event.rightDown) OnRightClick(event);
  BringToFront();
}

void Slider::OnMouseWheel(MouseEventArgs& event) {
  if (Accepts(event)) {
    if (!horizontal_) {
      // A positive wheel value moves towards 0, the top. The clamp stops at the ends: 0.03 less
      // one step gives 0, not a negative position.
      const float step = event.wheel > 0 ? -kWheelStep : kWheelStep;
      position_ = std::clamp(position_ + step, 0.0f, 1.0f);
      WriteBoundValue();
      NotifyParent();
    }
    // For a horizontal slider this is the one write: the float is set from the unchanged position.
    WriteBoundValue();
    event.handled = true;
  }
  BringToFront();
}

void Slider::ChooseFromMenu(const std::string& item) {
  if (value_ != nullptr) {
    if (item == "Set Minimum") {
      *value_ = minimum_;
    } else if (item == "Set Default") {
      *value_ = default_;
    } else if (item == "Set Maximum") {
      *value_ = maximum_;
    }
    // The choice went into the float, so the position has to be derived from it again.
    RefreshPosition();
  }
  NotifyParent();
}

bool Slider::SaveOrLoadState(bool save, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  if (save) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("Position", DoubleToString(GetPosition()));
    // LinkEndChild hands the element to the parent node, which deletes it later.
    parent->LinkEndChild(element);
    return true;
  }
  if (const TiXmlElement* element = parent->FirstChildElement(name)) {
    const char* stored = element->Attribute("Position");
    // A missing element or attribute, or text that is not a number, keeps the current position,
    // which is then written to the float below.
    if (stored != nullptr && IsNumber(stored)) position_ = ToFloat(stored);
  }
  WriteBoundValue();
  return true;
}

int32_t Slider::WidthAtLeast(int32_t offered) {
  return horizontal_ ? offered : CapPicture(false).ImageWidth();
}

int32_t Slider::MinimumWidth() {
  if (!horizontal_) return CapPicture(false).ImageWidth();
  return 2 * CapPicture(true).ImageWidth() + TrackPicture(true).ImageWidth();
}

int32_t Slider::HeightAtLeast(int32_t offered) {
  return horizontal_ ? CapPicture(true).ImageHeight() : offered;
}

int32_t Slider::MinimumHeight() {
  if (horizontal_) return CapPicture(true).ImageHeight();
  return 2 * CapPicture(false).ImageHeight() + TrackPicture(false).ImageHeight();
}

void Slider::DrawTrackAndHandle() {
  const GLTexture& cap = CapPicture(horizontal_);
  const GLTexture& track = TrackPicture(horizontal_);
  const GLTexture& handle = ToolkitPicture(kHandlePicture);
  // HandleCentre refreshes the position, so a float changed since the last update is already drawn
  // in its new place.
  const int32_t centre = HandleCentre();
  const int32_t capW = cap.ImageWidth();
  const int32_t capH = cap.ImageHeight();

  SetSliderColor(TintColor);
  if (horizontal_) {
    BindPicture(cap);
    DrawTexturedQuadInt(0, 1, 0, 1, 0, capW, 0, capH);
    BindPicture(track);
    DrawTexturedQuadInt(1, 0, 0, 1, capW, width - capW, 0, track.ImageHeight());
    BindPicture(cap);
    // The first two texture coordinates are swapped against the left cap, so one picture serves
    // both ends as mirror images.
    DrawTexturedQuadInt(1, 0, 0, 1, width - capW, width, 0, capH);
  } else {
    BindPicture(cap);
    DrawTexturedQuadInt(0, 1, 0, 1, 0, capW, 0, capH);
    BindPicture(track);
    DrawTexturedQuadInt(1, 0, 0, 1, 0, track.ImageWidth(), capH, height - capH);
    BindPicture(cap);
    // Here the last two texture coordinates are swapped instead, turning the top cap upside down
    // for the bottom end.
    DrawTexturedQuadInt(0, 1, 1, 0, 0, capW, height - capH, height);
  }

  // Disabling greys the handle; the caps and track keep the tint.
  SetSliderColor(disabled ? kDisabledHandle : TintColor);
  BindPicture(handle);
  const int32_t hw = handle.ImageWidth();
  const int32_t hh = handle.ImageHeight();
  if (horizontal_) {
    DrawTexturedQuadInt(0, 1, 0, 1, centre - hw / 2, centre + hw / 2, 0, hh);
  } else {
    DrawTexturedQuadInt(0, 1, 0, 1, 0, hw, centre - hh / 2, centre + hh / 2);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Slider::DrawValueBesidePointer() {
  const MouseEventArgs& pointer = Toolkit().Input.current;
  if (!IsHoverControl(this) || !pointer.leftDown || !Toolkit().DefaultFont) return;
  GL::PushMatrix();
  // The pointer is in window coordinates, so the slider's own offset must be dropped or the label
  // would be shifted by it. The surrounding push and pop bring the offset back.
  glLoadIdentity();
  SetSliderColor(TintColor);
  const std::string value = DoubleToString(Value());
  const int left = LabelLeftInsideWindow(static_cast<int>(pointer.x) + 20,
                                         Toolkit().DefaultFont->TextWidth(value), Toolkit().Window.Width);
  Toolkit().DefaultFont->DrawTextOnBackground(value, left, static_cast<int>(pointer.y) + 20);
  GL::PopMatrix();
}

void Slider::OnDraw() {
  GL::PushMatrix();
  GL::EnableTexture2D();
  // Texturing is switched on for the pictures and off again before the value label is drawn.
  DrawTrackAndHandle();
  GL::DisableTexture2D();
  DrawValueBesidePointer();
  GL::PopMatrix();
}
