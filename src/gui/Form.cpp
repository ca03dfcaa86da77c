#include "gui/Form.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <thread>

#include "core/StringHelpers.h"
#include "gui/CaptionFit.h"
#include "gui/CursorShape.h"
#include "gui/FlatPicture.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"
#include "gui/VerticalLayout.h"

namespace {

// The frame pictures, loaded by the first form.
constexpr int kTitleCorner = 117;
constexpr int kTitleMiddle = 116;
constexpr int kBottomCorner = 134;
constexpr int kBody = 132;
constexpr int kEdge = 133;
constexpr int kCloseBoxNormal = 110;
constexpr int kCloseBoxHover = 111;

constexpr int32_t kCaptionX = 55;
constexpr int32_t kCaptionY = 6;
constexpr int32_t kCaptionGap = 4;  // between the caption's end and the close box

int32_t RoundUpToMultipleOf4(int32_t width) {
  if (width < 0 || width % 4 == 0) return width;
  return (width / 4 + 1) * 4;
}

// One picture over (x0, y0)-(x1, y1), t = 1 along the top edge; `mirrored` runs s from 1 to 0.
// Drawn inside the frame's list, which runs with texturing on in the tint colour with `alpha`; a
// picture of one colour is filled instead, with the same pixels.
void TexturedQuad(int picture, uint8_t alpha, float x0, float y0, float x1, float y1, bool mirrored = false) {
  if (const std::optional<ColorRGBA>& colour = ToolkitPicture(picture).OneColour()) {
    glDisable(GL_TEXTURE_2D);
    FillFlatPicture(*colour, alpha, x0, y0, x1, y1);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(TintColor.r, TintColor.g, TintColor.b, alpha);
    return;
  }
  const float sLeft = mirrored ? 1.0f : 0.0f;
  const float sRight = mirrored ? 0.0f : 1.0f;
  glBindTexture(GL_TEXTURE_2D, ToolkitPicture(picture).Id());
  glBegin(GL_QUADS);
  glTexCoord2f(sLeft, 1.0f);
  glVertex2f(x0, y0);
  glTexCoord2f(sLeft, 0.0f);
  glVertex2f(x0, y1);
  glTexCoord2f(sRight, 0.0f);
  glVertex2f(x1, y1);
  glTexCoord2f(sRight, 1.0f);
  glVertex2f(x1, y0);
  glEnd();
}

// Reads an integer attribute into `field` only when it holds a number.
void ReadInteger(const TiXmlElement& element, const char* attribute, int32_t& field) {
  const char* value = element.Attribute(attribute);
  if (value != nullptr && IsInteger(value)) field = ToInt(value);
}

void ReadFlag(const TiXmlElement& element, const char* attribute, bool& field) {
  const char* value = element.Attribute(attribute);
  if (value != nullptr && IsInteger(value)) field = ToInt(value) != 0;
}

}  // namespace

Form::Form(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
           bool hasCloseBox)
    : Control(parent, name, top, left, RoundUpToMultipleOf4(width), height) {
  if (parent != nullptr) parent->AddChild(this);
  hidden = true;
  for (int picture : {kTitleCorner, kTitleMiddle, kBottomCorner, kBody, kEdge}) ToolkitPicture(picture);
  frameList.Watch(&this->width);
  frameList.Watch(&this->height);
  frameList.Watch(&frameAlpha);
  if (hasCloseBox) {
    closeBox = new PictureButton(this, "CloseBox", 0, width - 40, 0, 0, kCloseBoxNormal, kCloseBoxHover, "");
    closeBox->SetTooltip("Close the report window.");
    AddChild(closeBox);
  }
}

Form::~Form() {
  hidden = true;
  std::this_thread::yield();
  if (parent != nullptr) parent->RemoveChild(this);
  delete closeBox;
  closeBox = nullptr;
  frameList.Clear();
}

bool Form::Contains(const MouseEventArgs& event) { return Control::Contains(event) || AnyChildContains(event); }

void Form::OnChildActivated(Control* child) {
  if (child != nullptr && child == closeBox) Hide();
}

void Form::Layout(int32_t mx, int32_t my) {
  marginX = mx;
  marginY = my;
  if (content) {
    const auto place = [&] {
      content->SetBounds(my + kTitleBarHeight, mx, GetWidth() - 2 * mx, GetHeight() - (2 * my + kTitleBarHeight));
    };
    place();
    // A size that changed since the last fit was given by the owner, the user or a subclass: it
    // becomes the form's own. The window's room only cuts that, so the form gets it back when the
    // window grows again.
    if (GetWidth() != fittedWidth) ownWidth = GetWidth();
    if (GetHeight() != fittedHeight) ownHeight = GetHeight();
    ownWidth = std::max(ownWidth, content->MinimumWidth() + 2 * mx);
    ownHeight = std::max(ownHeight, content->MinimumHeight() + 2 * my + kTitleBarHeight);
    const WindowState& window = Toolkit().Window;
    const int32_t roomHeight = keptInsideWindow ? window.Height - std::max(top, 24) : window.Height - 24;
    SetWidth(std::min(ownWidth, window.Width - 24));
    SetHeight(std::min(ownHeight, roomHeight));
    fittedWidth = GetWidth();
    fittedHeight = GetHeight();
    place();
  }
  if (closeBox != nullptr) closeBox->SetLeft(GetWidth() - mx - closeBox->GetWidth());
}

void Form::OnDraw() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, alpha);
  frameAlpha = alpha;
  if (frameList.Changed()) CompileFrame();
  GL::EnableTexture2D();
  frameList.Call();
  GL::DisableTexture2D();
  if (Toolkit().DefaultFont) {
    glColor4ub(TintColor.r, TintColor.g, TintColor.b, alpha);
    // A long title (the search's results page) ends before the close box instead of under it.
    const int32_t captionEnd = closeBox != nullptr ? closeBox->GetLeft() - kCaptionGap : width - kCaptionGap;
    Toolkit().DefaultFont->DrawText(FitCaption(text, captionEnd - kCaptionX, *Toolkit().DefaultFont), kCaptionX,
                                    kCaptionY);
  }
}

void Form::CompileFrame() {
  const auto alpha = static_cast<uint8_t>(frameAlpha);
  const float W = static_cast<float>(width);
  const float H = static_cast<float>(height);
  const GLTexture& corner = ToolkitPicture(kTitleCorner);
  const float w117 = static_cast<float>(corner.ImageWidth());
  const float h117 = static_cast<float>(corner.ImageHeight());
  const float h116 = static_cast<float>(ToolkitPicture(kTitleMiddle).ImageHeight());
  const GLTexture& bottom = ToolkitPicture(kBottomCorner);
  const float w134 = static_cast<float>(bottom.ImageWidth());
  const float h134 = static_cast<float>(bottom.ImageHeight());
  frameList.Compile([&] {
    TexturedQuad(kTitleCorner, alpha, 0, 0, w117, h117);
    TexturedQuad(kTitleCorner, alpha, W - w117, 0, W, h117, true);
    TexturedQuad(kTitleMiddle, alpha, w117, 0, W - w117, h116);
    TexturedQuad(kBottomCorner, alpha, 0, H - h134, w134, H);
    TexturedQuad(kBottomCorner, alpha, W - w117, H - h134, W, H, true);
    TexturedQuad(kBody, alpha, 2, h117, W - 2, H - h134);
    TexturedQuad(kBody, alpha, w117, H - h117, W - w117, H);
    TexturedQuad(kEdge, alpha, 0, h117, 3, H - h134);
    TexturedQuad(kEdge, alpha, w134, H - 3, W - w134, H);
    TexturedQuad(kEdge, alpha, W - 3, h117, W, H - h134);
    glBindTexture(GL_TEXTURE_2D, 0);
  });
}

Form::EdgeHits Form::HitsOf(const MouseEventArgs& event) {
  MouseEventArgs previous = Toolkit().Input.previous;
  ToLocal(previous);
  EdgeHits hits;
  hits.title = InTitleBar(event) || InTitleBar(previous);
  hits.top = InTopMargin(event) || InTopMargin(previous);
  hits.left = InLeftMargin(event) || InLeftMargin(previous);
  hits.right = InRightMargin(event) || InRightMargin(previous);
  hits.bottom = InBottomMargin(event) || InBottomMargin(previous);
  return hits;
}

void Form::OnMouseMove(MouseEventArgs& event) {
  if (event.handled) {
    SetCursorShape(kArrowCursor);
    return;
  }
  dragState = 0;
  const EdgeHits hits = HitsOf(event);
  int cursor = kArrowCursor;
  if ((movableX || movableY) && hits.title) {
    cursor = kMoveCursor;
  } else if (resizableTop && hits.top) {
    cursor = kSizeNSCursor;
  } else if (resizableLeft && hits.left) {
    cursor = hits.bottom ? kSizeNESWCursor : kSizeWECursor;
  } else if (resizableRight && hits.right) {
    cursor = hits.bottom ? kSizeNWSECursor : kSizeWECursor;
  } else if (resizableBottom && hits.bottom) {
    cursor = kSizeNSCursor;
  }
  SetCursorShape(cursor);
  event.handled = true;
}

void Form::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  DropFocus();
  BringToFront();
  event.handled = true;
}

void Form::OnLeftDrag(MouseEventArgs& event) {
  if (event.handled) return;
  BringToFront();
  const int32_t dx = static_cast<int32_t>(event.dx);
  const int32_t dy = static_cast<int32_t>(event.dy);
  const auto moveLeftEdge = [&] {
    SetLeft(left + dx);
    SetWidth(width - dx);
    Layout(10, 10);
  };
  const auto moveRightEdge = [&] {
    SetWidth(width + dx);
    Layout(10, 10);
  };
  const auto moveBottomEdge = [&] {
    SetHeight(height + dy);
    Layout(10, 10);
  };
  // A move keeps to the directions the form allows, on the first drag event and after it.
  const auto move = [&] {
    if (movableX) SetLeft(left + dx);
    if (movableY) SetTop(top + dy);
  };
  if (dragState == 0) {
    const EdgeHits hits = HitsOf(event);
    if ((movableX || movableY) && hits.title) {
      move();
      dragState = kDragMove;
    } else {
      // A fixed form's top margin has no drag of its own: nothing changes there.
      if (resizableLeft && hits.left) {
        moveLeftEdge();
        dragState |= kDragLeftEdge;
      }
      if (resizableRight && hits.right) {
        moveRightEdge();
        dragState |= kDragRightEdge;
      }
      if (resizableBottom && hits.bottom) {
        moveBottomEdge();
        dragState |= kDragBottomEdge;
      }
    }
  } else if (dragState & kDragMove) {
    move();
  } else {
    if (dragState & kDragLeftEdge) moveLeftEdge();
    if (dragState & kDragRightEdge) moveRightEdge();
    if (dragState & kDragBottomEdge) moveBottomEdge();
  }
  ClampIntoWindow();
  event.handled = true;
}

void Form::ClampIntoWindow() {
  const WindowState& window = Toolkit().Window;
  if (movableX) {
    if (left <= marginX - width) {
      SetLeft(marginX - width);
    } else {
      // The right bound uses the vertical margin.
      SetLeft(std::min(left, window.Width - marginY));
    }
  }
  if (movableY) SetTop(top <= -12 ? -12 : std::min(top, window.Height - 12));
}

bool Form::SaveOrLoadState(bool save, int32_t, TiXmlNode* node) {
  if (node == nullptr) return false;
  const std::string baseName = name + "Base";
  if (save) {
    if (node->ValueStr() != name) node = node->LinkEndChild(new TiXmlElement(name));
    auto* base = new TiXmlElement(baseName);
    base->SetAttribute("Hidden", hidden ? 1 : 0);
    base->SetAttribute("Modal", modal ? 1 : 0);
    base->SetAttribute("Top", top);
    base->SetAttribute("Left", left);
    base->SetAttribute("Text", text);
    node->LinkEndChild(base);
    return true;
  }
  if (node->ValueStr() != name) {
    node = node->FirstChildElement(name);
    if (node == nullptr) return false;
  }
  if (const TiXmlElement* base = node->FirstChildElement(baseName)) {
    ReadFlag(*base, "Hidden", hidden);
    ReadFlag(*base, "Modal", modal);
    int32_t value = top;
    ReadInteger(*base, "Top", value);
    SetTop(value);
    value = left;
    ReadInteger(*base, "Left", value);
    SetLeft(value);
    const char* caption = base->Attribute("Text");
    SetText(caption != nullptr ? caption : "");
  }
  return true;
}

void Form::Show() {
  hidden = false;
  BringToFront();
}

bool Form::InTitleBar(const MouseEventArgs& event) {
  const double y = event.y - top;
  return 0 < y && y < kTitleBarHeight;
}

bool Form::InTopMargin(const MouseEventArgs& event) {
  const double y = event.y - top;
  return 0 < y && y < marginY;
}

bool Form::InLeftMargin(const MouseEventArgs& event) {
  const double x = event.x - left;
  return 0 < x && x < marginX;
}

bool Form::InRightMargin(const MouseEventArgs& event) {
  const double x = event.x - left;
  return width - marginX < x && x < width;
}

bool Form::InBottomMargin(const MouseEventArgs& event) {
  const double y = event.y - top;
  return height - marginY < y && y < height;
}

void Form::SetText(const std::string& caption) { text = caption; }

void Form::ToggleVisible() {
  hidden = !hidden;
  if (!hidden) BringToFront();
  const WindowState& window = Toolkit().Window;
  if (top < 0 || top + 10 >= window.Height) SetTop(0);
  const int32_t middle = left + width / 2;
  if (middle < 0 || middle > window.Width) SetLeft(0);
}

VerticalLayout* Form::Content() {
  if (!content) content = std::make_unique<VerticalLayout>();
  return content.get();
}

void Form::SetResizable(bool leftEdge, bool rightEdge, bool topEdge, bool bottomEdge) {
  resizableLeft = leftEdge;
  resizableRight = rightEdge;
  resizableTop = topEdge;
  resizableBottom = bottomEdge;
}

void Form::SetMovable(bool horizontally, bool vertically) {
  movableX = horizontally;
  movableY = vertically;
}
