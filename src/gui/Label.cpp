#include "gui/Label.h"

#include <GL/glew.h>

#include <algorithm>

#include "core/StringHelpers.h"
#include "core/TextToSpeech.h"
#include "gui/ContextMenuClick.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"

namespace {

constexpr ColorRGBA kDisabledBackground{24, 24, 24, 255};

int32_t DefaultLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

// "Read This": the target's current text, when the program has a voice.
void ReadAloud(const std::string&, Control* target) {
  if (TheTextToSpeech() != nullptr && target != nullptr) TheTextToSpeech()->Speak(std::string(target->Text()));
}

}  // namespace

Menu* LabelContextMenu() {
  static Menu* menu = [] {
    auto* made = new Menu(nullptr, "LabelContextMenu");
    made->AddCallbackItem("Read This", ReadAloud);
    return made;
  }();
  return menu;
}

Label::Label(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
             const std::string& caption, int32_t alignment)
    : Control(parent, name, top, left, width, DefaultLineHeight()), font(Toolkit().DefaultFont), alignment(alignment) {
  if (TheTextToSpeech() == nullptr) TheTextToSpeech() = new TextToSpeech();
  menu = LabelContextMenu();
  Label::SetText(caption);
}

int32_t Label::SetText(const std::string& caption) {
  ScopedLock hold(lock);
  // The same text at the same width and font as last time: wrapped and measured already. Forms
  // that set their labels every frame, and every relayout, then cost nothing for a long text.
  // (The text may have been set past this function, through Control::SetText: then it is new.)
  if (!ellipsis && caption == text && caption == wrapped.text && width == wrapped.width && height == wrapped.height &&
      font.get() == wrapped.font)
    return naturalWidth;
  text = caption;
  lines.clear();
  if (!font) {
    naturalWidth = 0;
    return naturalWidth;
  }
  if (text.empty()) {
    SetHeight(DefaultLineHeight());
  } else if (ellipsis) {
    text = font->FitText(text, width - rightMargin - leftMargin - 1);
    SetHeight(DefaultLineHeight());
  } else {
    // A wrap width below 1 splits only at line breaks.
    lines = font->WrapText(text, std::max(width - rightMargin - leftMargin, 0));
    if (lines.size() > 1) {
      SetHeight(static_cast<int32_t>(lines.size()) * font->LineHeight() + 4);
    } else {
      lines.clear();
      SetHeight(DefaultLineHeight());
      if (width == 0) SetWidth((font->TextWidth(text) + rightMargin + leftMargin) / 4 * 4 + 4);
    }
  }
  // Its own lines, not the wrapped ones: the width at which it would not wrap.
  naturalWidth = width == 0 ? 0 : font->MaxLineWidth(Split(text, '\n')) + rightMargin + leftMargin;
  wrapped = {text, width, height, font.get()};
  return naturalWidth;
}

void Label::DrawText(const ColorRGBA& color) {
  if (disabled) FillRect(kDisabledBackground);
  ScopedLock hold(lock);
  if (!font) return;
  GL::PushMatrix();
  if (vertical) glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
  if (alignment == kLabelLeft) {
    if (lines.empty()) {
      font->DrawText(text, leftMargin, topMargin);
    } else {
      DrawWrappedLinesInScissor();
    }
  } else {
    const std::vector<std::string> one{text};
    const std::vector<std::string>& drawn = lines.empty() ? one : lines;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const int32_t textWidth = font->TextWidth(drawn[i]);
      const int32_t x = alignment == kLabelCentered ? width / 2 - textWidth / 2 : width - rightMargin - textWidth;
      font->DrawText(drawn[i], x, topMargin + static_cast<int32_t>(i) * font->LineHeight());
    }
  }
  GL::PopMatrix();
}

void Label::DrawWrappedLinesInScissor() {
  const int32_t count = static_cast<int32_t>(lines.size());
  int32_t first = 0, last = count - 1;
  if (onlyRowsInScissor && !vertical && glIsEnabled(GL_SCISSOR_TEST)) {
    GLint box[4] = {0, 0, 0, 0};  // x, y from the bottom, width, height
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Row i spans window heights textTop - (i + 1) x row .. textTop - i x row; one row more on
    // either side is drawn for a glyph that reaches past its row.
    const int32_t row = std::max(font->LineHeight(), 1);
    const int32_t textTop = ScreenTopGL() - topMargin;
    first = std::max(0, (textTop - (box[1] + box[3])) / row - 1);
    last = std::min(count - 1, (textTop - box[1]) / row + 1);
  }
  if (first > last) return;
  // The font's "last 0" means "to the end": the first row alone is drawn as one text.
  if (last == 0)
    font->DrawText(lines[0], leftMargin, topMargin);
  else
    font->DrawLines(lines, -1, false, first, last, leftMargin, topMargin);
}

void Label::Layout(int32_t, int32_t) { Label::SetText(std::string(text)); }

void Label::OnDraw() { DrawText(textColor); }

void Label::OnMouseMove(MouseEventArgs& event) {
  if (!event.handled) SetCursorShape(kArrowCursor);
}

void Label::OnLeftClick(MouseEventArgs& event) {
  if (disabled || event.handled) return;
  if (!IsHoverControl(this) && !Contains(event)) return;
  DropFocus();
  BringToFront();
  NotifyParent();
}

void Label::OnRightClick(MouseEventArgs& event) { OpenContextMenuOnRightClick(*this, event); }

void Label::OnLeftDrag(MouseEventArgs& event) {
  if (!event.leftDown) OnLeftClick(event);
}

void Label::OnRightDrag(MouseEventArgs& event) {
  if (!event.rightDown) OnRightClick(event);
}

int32_t Label::WidthAtLeast(int32_t offered) { return width != 0 ? width : offered; }
int32_t Label::MinimumWidth() { return width; }
int32_t Label::HeightAtLeast(int32_t offered) { return height != 0 ? height : offered; }
int32_t Label::MinimumHeight() { return height; }
