/*
 * Turns pointer events over a 2D view into body-area positions, or into changes of pan, atlas
 * shift, atlas scale and scan rotation. OnUpdate has to run first: it fetches the area and derives
 * scale_ and viewMatrix_, which OnDraw applies and ToBodyArea inverts, so those three must change
 * together. Moves, clicks and left drags run an action, which edits the area in align or pan mode
 * and otherwise passes the converted point to the orientation's handlers; Finish then counts the
 * change and decides about saving.
 */
#include "atlasviews/KeyControlBase.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/AtlasAlignmentFile.h"
#include "atlasviews/KeyViewDrawing.h"
#include "atlasviews/Scene.h"
#include "gui/DragButton.h"
#include "gui/GLNesting.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr int kRotatePicture = 150;
constexpr int kResizeAcrossPicture = 151;
constexpr int kResizeUpPicture = 152;

BodyArea* SceneBodyArea(Scene* scene) {
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}

std::shared_ptr<VolumeTexture> SceneVolumeSet(Scene* scene) {
  return scene != nullptr ? scene->GetVolumeTexture() : nullptr;
}

struct Modes {
  bool align = false, pan = false;
};
std::shared_ptr<CurrentDrawSettings> SceneSettings(Scene* scene) {
  return scene != nullptr ? scene->Settings() : nullptr;
}

Modes CurrentModes(Scene* scene) {
  const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene);
  return settings ? Modes{settings->AlignMode, settings->PanMode} : Modes{};
}

double Extent(const BodyArea& area, int axis) {
  return axis == 0 ? area.ScaleX : axis == 1 ? area.ScaleY : area.ScaleZ;
}

}  // namespace

const KeyControlBase::Axes& KeyControlBase::AxesOf(KeyOrientation orientation) {
  // Indexed by the enumerator's value, so the rows must keep the order of KeyOrientation. The
  // rotation axis is the one the view looks along: sagittal shows axes 1 and 2 and turns about x.
  static const Axes kAxes[3] = {
      {0, 1, false, {0, 0, 1}, 1, 1},   // axial
      {1, 2, true, {1, 0, 0}, -1, -1},  // sagittal
      {0, 2, true, {0, 1, 0}, 1, -1},   // coronal
  };
  return kAxes[static_cast<int>(orientation)];
}

KeyControlBase::KeyControlBase(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height, KeyOrientation orientation)
    : Control(parent, name, top, left, width, height), orientation_(orientation) {
  struct HandleKind {
    const char* name;
    int picture;
  };
  // The order must match enum Handle and the rows of places in PlaceHandles, because handles_ is
  // indexed by all three.
  static const HandleKind kHandles[5] = {{"RotateRight", kRotatePicture},
                                         {"ResizeLeft", kResizeAcrossPicture},
                                         {"ResizeRight", kResizeAcrossPicture},
                                         {"ResizeTop", kResizeUpPicture},
                                         {"ResizeBottom", kResizeUpPicture}};
  for (int i = 0; i < 5; ++i) {
    auto* handle = new DragButton(this, kHandles[i].name, 0, 0, kHandleSize, kHandleSize,
                                  kHandles[i].picture, kHandles[i].picture);
    handle->leftClickHandler = DragButton::Bind(this, &KeyControlBase::OnHandleLeftClick);
    handle->rightClickHandler = DragButton::Bind(this, &KeyControlBase::OnHandleRightClick);
    handle->leftDragHandler = DragButton::Bind(this, &KeyControlBase::OnHandleLeftDrag);
    // Hidden until OnUpdate finds AlignMode on. AddChild puts the handle among the children the
    // destructor deletes, so handles_ keeps plain pointers.
    handle->Hide();
    AddChild(handle);
    handles_[i] = handle;
  }
  PlaceHandles();
}

KeyControlBase::~KeyControlBase() { DeleteChildren(); }

void KeyControlBase::PlaceHandles() {
  const int32_t w = width, h = height, s = kHandleSize, half = s / 2;
  // Top and left pairs in the order of enum Handle. In a view of 256 by 256, s is 32 and half is
  // 16, so ResizeRight lands at top 112, left 224.
  const int32_t places[5][2] = {{0, w - s},
                                {h / 2 - half, 0},
                                {h / 2 - half, w - s},
                                {0, w / 2 - half},
                                {h - s, w / 2 - half}};
  for (int i = 0; i < 5; ++i) handles_[i]->SetBounds(places[i][0], places[i][1], s, s);
}

void KeyControlBase::OnUpdate() {
  area_ = SceneBodyArea(scene_);
  if (const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_)) {
    for (DragButton* handle : handles_) settings->AlignMode ? handle->Show() : handle->Hide();
    if (settings->AlignMode) PlaceHandles();
  }
  if (area_ == nullptr) return;
  const double smallest = std::min({area_->ScaleX, area_->ScaleY, area_->ScaleZ});
  const double largest = std::max({area_->ScaleX, area_->ScaleY, area_->ScaleZ});
  // At KeyZoom 1 the view's longer side spans the largest extent: 256 pixels over an extent of 512
  // give 0.5. Testing the smallest extent turns away an area with a zero or negative extent before
  // the division.
  const double s = smallest > 0 ? std::max(width, height) * area_->KeyZoom / largest : 0;
  // A scale of 0 (or one that is no number) would make the view matrix singular: the view then
  // keeps its last matrix, draws nothing and passes no position on.
  scale_ = std::isfinite(s) && s > 0 ? s : 0;
  if (scale_ == 0) return;
  viewMatrix_ = glm::scale(glm::translate(glm::dmat4(1.0), glm::dvec3(width / 2, height / 2, 0)),
                           glm::dvec3(scale_, scale_, 1));
}

void KeyControlBase::OnDraw() {
  if (area_ == nullptr || scale_ == 0) return;
  const Axes& axes = AxesOf(orientation_);
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  GL::PushMatrix();
  DrawBorder(borderColor);
  bool scissored = false;
  PushScissor(*this, scissored);
  glMultMatrixd(glm::value_ptr(viewMatrix_));
  // Body-area coordinates of the plane, centred, the vertical axis up where the view shows it so.
  const double pan_h = area_->KeyPan[axes.horizontal], pan_v = area_->KeyPan[axes.vertical];
  if (axes.verticalUp) glScaled(1, -1, 1);
  // Points pass through these steps from last to first: half the extent comes off, the pan is
  // added, then the axis is flipped. The pan's sign turns with the flip, so a positive vertical
  // pan moves the picture down in every view.
  glTranslated(pan_h, axes.verticalUp ? -pan_v : pan_v, 0);
  glTranslated(-Extent(*area_, axes.horizontal) / 2, -Extent(*area_, axes.vertical) / 2, 0);
  glColor4ub(255, 255, 255, Toolkit().Window.GuiAlpha);
  const KeyViewInput& input = KeyViewInputOf(orientation_);
  if (input.drawSlice)
    input.drawSlice(*area_);
  else
    DrawKeySlice(*scene_, orientation_, *area_, cut_, models_);
  PopScissor(scissored);
  GL::PopMatrix();
  GL::PopAttrib();
}

bool KeyControlBase::ToBodyArea(const MouseEventArgs& event, MouseEventArgs& converted) const {
  if (area_ == nullptr || scale_ == 0) return false;
  const Axes& axes = AxesOf(orientation_);
  const double u = event.x - width / 2 - left;
  const double v =
      axes.verticalUp ? (height - height / 2) - (event.y - top) : event.y - height / 2 - top;
  // The axis the view looks along has no pixel, so it keeps the cursor's coordinate.
  double body[3] = {area_->Cursor[0], area_->Cursor[1], area_->Cursor[2]};
  // Undoes OnDraw's transform. With an extent of 400, a scale of 0.5, a pan of 10 and u of 20 this
  // gives 200 + 40 - 10 = 230.
  body[axes.horizontal] =
      Extent(*area_, axes.horizontal) / 2 + u / scale_ - area_->KeyPan[axes.horizontal];
  body[axes.vertical] = Extent(*area_, axes.vertical) / 2 + v / scale_ +
                        (axes.verticalUp ? 1 : -1) * area_->KeyPan[axes.vertical];
  // The result carries the position alone; buttons, drag distances and wheel stay at their
  // defaults.
  converted = MouseEventArgs{};
  converted.x = body[0];
  converted.y = body[1];
  converted.z = body[2];
  return true;
}

void KeyControlBase::Finish(bool release) {
  ObjectStateRegistry::CountDisplayChange();
  if (area_ == nullptr) return;
  if (release)
    SaveAlignment(*area_, SceneVolumeSet(scene_));
  else
    SaveUnsavedAlignment(*area_, SceneVolumeSet(scene_));
}

// An empty handler or a point that cannot be converted ends it quietly. The handler gets a local
// copy, so a handled mark set there does not reach the caller's event.
void KeyControlBase::Pass(const KeyViewInput::Handler& handler, const MouseEventArgs& event) {
  MouseEventArgs converted;
  if (handler && scene_ != nullptr && ToBodyArea(event, converted))
    handler(*area_, converted);
}

void KeyControlBase::MoveAction(MouseEventArgs& event) {
  if (event.handled || area_ == nullptr) return;
  Pass(KeyViewInputOf(orientation_).mouseMove, event);
  if (IsAxial()) event.handled = true;
}

void KeyControlBase::LeftClickAction(MouseEventArgs& event) {
  if (event.handled || area_ == nullptr) return;
  Pass(KeyViewInputOf(orientation_).leftClick, event);
  if (IsAxial()) event.handled = true;
}

void KeyControlBase::RightClickAction(MouseEventArgs& event) {
  const Axes& axes = AxesOf(orientation_);
  const Modes modes = CurrentModes(scene_);
  if (modes.align || modes.pan) {
    if (area_ == nullptr) return;
    // Align wins when both modes are on. Only the two axes shown are cleared, so a sagittal click
    // leaves the x component.
    double* values = modes.align ? area_->AlignTranslate : area_->KeyPan;
    values[axes.horizontal] = values[axes.vertical] = 0;
    // Comes after the reset because ToBodyArea reads KeyPan: another point may now lie under the
    // pointer.
    if (!IsAxial()) MoveAction(event);
    return;
  }
  if (!event.handled && area_ != nullptr) Pass(KeyViewInputOf(orientation_).rightClick, event);
}

void KeyControlBase::OnMouseMove(MouseEventArgs& event) {
  MoveAction(event);
  Finish(false);
}

void KeyControlBase::OnLeftClick(MouseEventArgs& event) {
  LeftClickAction(event);
  Finish(true);
}

void KeyControlBase::OnRightClick(MouseEventArgs& event) {
  RightClickAction(event);
  event.handled = true;
  Finish(true);
}

void KeyControlBase::OnLeftDrag(MouseEventArgs& event) {
  const Axes& axes = AxesOf(orientation_);
  const Modes modes = CurrentModes(scene_);
  if (modes.align || modes.pan) {
    if (area_ != nullptr) {
      double* values = modes.align ? area_->AlignTranslate : area_->KeyPan;
      // The drag is added in body units, not divided by the scale. A sagittal align drag of dx 10
      // and dy 6 adds 5 to y and takes 3 from z.
      values[axes.horizontal] += event.dx / 2;
      values[axes.vertical] += (modes.align ? axes.alignVerticalSign : 1) * event.dy / 2;
      if (IsAxial()) MoveAction(event);
    }
  } else {
    // Outside the two modes each drag step acts as a click, so the position follows the pointer.
    LeftClickAction(event);
  }
  event.handled = true;
  Finish(event.dragEnded);
}

void KeyControlBase::OnRightDrag(MouseEventArgs& event) {
  if (!event.rightDown) {
    OnRightClick(event);
    return;
  }
  Finish(false);
}

void KeyControlBase::OnMouseWheel(MouseEventArgs& event) {
  if (!event.handled && area_ != nullptr) {
    if (IsAxial()) {
      event.wheel > 0 ? area_->SliceUp() : area_->SliceDown();
      event.handled = true;
    } else if (const KeyViewInput::Handler& wheel = KeyViewInputOf(orientation_).wheel) {
      // This handler gets the raw event in parent coordinates, not a converted point, so it runs
      // even while the scale is unusable.
      if (scene_ != nullptr) wheel(*area_, event);
    }
  }
  Finish(false);
}

bool KeyControlBase::SaveOrLoadState(bool, int32_t, TiXmlNode*) { return true; }

void KeyControlBase::RotateVolumeSet(double degrees) {
  const std::shared_ptr<VolumeTexture> set = SceneVolumeSet(scene_);
  if (!set) return;
  const Axes& axes = AxesOf(orientation_);
  const glm::dvec3 axis(axes.rotationAxis[0], axes.rotationAxis[1], axes.rotationAxis[2]);
  // glm::rotate multiplies on the right, so the turn happens in the set's own coordinates, before
  // the transform it already had.
  set->SetTransform(glm::rotate(set->GetTransform(), glm::radians(degrees), axis));
}

void KeyControlBase::OnHandleLeftClick(DragButton*, MouseEventArgs&) { Finish(true); }

void KeyControlBase::OnHandleRightClick(DragButton* handle, MouseEventArgs&) {
  const Axes& axes = AxesOf(orientation_);
  if (handle == handles_[kRotateRight]) {
    if (SceneVolumeSet(scene_)) {
      // The total is the negated sum, so it is itself the angle that turns back: drags of 10 and 5
      // degrees leave -15.
      const double undo = static_cast<double>(RotationTotal);
      RotationTotal = 0;
      RotateVolumeSet(undo);
    }
  } else if (area_ != nullptr) {
    const bool across = handle == handles_[kResizeLeft] || handle == handles_[kResizeRight];
    area_->AlignScale[across ? axes.horizontal : axes.vertical] = 1;
  }
  Finish(true);
}

void KeyControlBase::OnHandleLeftDrag(DragButton* handle, MouseEventArgs& event) {
  const Axes& axes = AxesOf(orientation_);
  if (handle == handles_[kRotateRight]) {
    if (SceneVolumeSet(scene_)) {
      // In the sagittal view a drag of dx 10 and dy 5 turns by -15 degrees and raises
      // RotationTotal by 15. The total moves only when there is a set to turn, so it matches what
      // was applied.
      const double degrees = axes.rotationSign * (event.dx + event.dy);
      RotationTotal -= static_cast<float>(degrees);
      RotateVolumeSet(degrees);
    }
  } else if (area_ != nullptr) {
    // Dragging outward enlarges on either side: 15 pixels to the right on ResizeRight and 15 to
    // the left on ResizeLeft both add 0.1.
    if (handle == handles_[kResizeLeft])
      area_->AlignScale[axes.horizontal] -= event.dx / kResizeStep;
    if (handle == handles_[kResizeRight])
      area_->AlignScale[axes.horizontal] += event.dx / kResizeStep;
    if (handle == handles_[kResizeTop]) area_->AlignScale[axes.vertical] -= event.dy / kResizeStep;
    if (handle == handles_[kResizeBottom])
      area_->AlignScale[axes.vertical] += event.dy / kResizeStep;
  }
  Finish(event.dragEnded);
}
