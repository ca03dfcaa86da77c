#include "tools/URLLink.h"

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/StringHelpers.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/ToolkitContext.h"
#include "platform/WebLink.h"

namespace {

int32_t NextLinkNumber() {
  static int32_t made = 0;  // GUI thread only
  return ++made;
}

// The text without blanks and then tabs at either end.
std::string KeyText(const std::string& text) { return TrimChar(TrimChar(text, ' '), '\t'); }

}  // namespace

URLLink::URLLink(Control* parent, const std::string& address)
    : Label(parent, "URLLink", 0, 0, 0, "", kLabelLeft),
      number_(NextLinkNumber()),
      address_(address) {}

bool URLLink::Contains(const MouseEventArgs& event) {
  if (hidden || disabled) return false;
  if (event.x < left) return false;
  // Measured only as far as the pointer: past it, a long text is as good as wider.
  const Font* font = Toolkit().DefaultFont.get();
  const int32_t text_width =
      font != nullptr ? font->TextWidth(font->ShownPart(text, static_cast<int32_t>(event.x - left))) : 0;
  return event.x <= left + text_width && event.y >= top && event.y <= top + height;
}

void URLLink::OnUpdate() {
  if (state_ == nullptr) state_ = ObjectStateRegistry::GetOrCreate(number_);
}

ColorRGBA URLLink::CurrentColor() const {
  if (IsHoverControl(this) || (state_ != nullptr && state_->Highlighted)) return TextColor();
  return DefaultHoverColor;
}

void URLLink::OnDraw() { DrawText(CurrentColor()); }

void URLLink::HighlightLink(const std::string& key_text) {
  SceneActions& actions = scene_->Actions();
  ObjectStateRegistry::ClearHighlight(false, actions);
  ObjectStateRegistry::Highlight(state_, false, actions);
  actions.SetHighlightedNames("", key_text);
}

void URLLink::OnMouseMove(MouseEventArgs& event) {
  if (event.handled || scene_ == nullptr) return;
  HighlightLink(KeyText(text));
  SetCursorShape(kHelpCursor);
  event.handled = true;
}

void URLLink::OnLeftClick(MouseEventArgs& event) {
  if (event.handled || scene_ == nullptr || !Toolkit().Window.StartupDone) return;
  HighlightLink(text);
  // A page comes from the server: only a web address goes to the browser.
  if (platform::IsOpenableWebLink(address_)) scene_->Actions().OpenWebLink(address_);
  event.handled = true;
}

void URLLink::OnMouseWheel(MouseEventArgs& event) {
  if (parent != nullptr) parent->OnMouseWheel(event);
}
