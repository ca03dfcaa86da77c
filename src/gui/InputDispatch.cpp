#include "gui/InputDispatch.h"

#include "gui/Control.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr uint32_t kLButtonDoubleClick = 0x0203;

bool LeftHeld(uint32_t wparam) { return (wparam & platform::mk::kLButton) != 0; }
bool RightHeld(uint32_t wparam) { return (wparam & platform::mk::kRButton) != 0; }

// Side-by-side stereo shows the tree twice; both halves map onto one coordinate range.
double FoldStereoX(double x) {
  const WindowState& window = Toolkit().Window;
  if (window.Width <= 0) return x;
  int folded = static_cast<int>(x) % window.Width;
  if (window.TwoView) folded *= 2;
  if (folded > window.Width) folded -= window.Width;
  return folded;
}

// Step 6 of processing: the target under the hover lock, telling the old hover control that the
// pointer left it. A hover control that has gone from the screen (the agreement's Accept button,
// hidden with its form by its own click, or one taken out of the tree) is not told: its answer
// would mark the new target's first event handled, and the first move after the click would be
// lost.
Control* ChooseTarget(Control* root) {
  InputState& input = Toolkit().Input;
  Control* target = nullptr;
  {
    ScopedLock hold(Toolkit().HoverLock);
    if (input.capture != nullptr) {
      target = input.capture;
    } else if (input.dragging) {
      target = Toolkit().Hover;
    } else {
      target = root->FindControlAt(input.current);
    }
    Control* hover = Toolkit().Hover;
    if (hover != nullptr && hover != target && hover->ShownUnder(*root))
      hover->OnMouseMove(input.current);
  }
  SetHoverControl(target);
  return target;
}

// The release is dispatched a second time as a move without movement naming the released button.
void DispatchReleaseAsMove(bool left) {
  MouseEventArgs& current = Toolkit().Input.current;
  current.kind = MouseEventKind::Move;
  current.dx = 0;
  current.dy = 0;
  current.leftChanged = left;
  current.rightChanged = !left;
  if (left) {
    current.leftDown = false;
  } else {
    current.rightDown = false;
  }
  DispatchMouseEvent(current);
}

}  // namespace

bool IsQueuedMouseMessage(uint32_t message) {
  using namespace platform::msg;
  return message == kMouseMove || message == kLButtonDown || message == kLButtonUp ||
         message == kLButtonDoubleClick || message == kRButtonDown || message == kRButtonUp ||
         message == kMouseWheel;
}

void QueueMouseMessage(const MouseMessageRecord& record) { Toolkit().Input.queue.push_back(record); }

bool HandleMouseMessage(const platform::WindowMessage& message) {
  if (!IsQueuedMouseMessage(message.message)) return false;
  QueueMouseMessage({message.message, static_cast<uint32_t>(message.wparam),
                     static_cast<uint32_t>(message.lparam)});
  ProcessQueuedMouseEvent();
  return true;
}

void ProcessQueuedMouseEvent() {
  InputState& input = Toolkit().Input;
  Control* root = Toolkit().Window.DocumentRoot;
  if (root == nullptr) {
    input.queue.clear();
    return;
  }
  if (input.queue.empty()) return;
  const MouseMessageRecord record = input.queue.front();
  input.queue.pop_front();

  // Positions are read unsigned, as the records carry them: a point left of or above the client
  // area arrives as a large value. The platform layer already delivers wheel positions in client
  // coordinates, so the wheel needs no conversion here.
  MouseEventArgs fresh;
  fresh.x = record.lparam & 0xFFFF;
  fresh.y = (record.lparam >> 16) & 0xFFFF;
  fresh.kind = MouseEventKind::None;
  fresh.previousKind = MouseEventKind::Move;
  input.current = fresh;
  input.current.x = FoldStereoX(input.current.x);

  ChooseTarget(root);

  // The button states come from the record: the platform layer fills them from the live state
  // of the buttons when it makes the message.
  MouseEventArgs& current = input.current;
  using namespace platform::msg;
  switch (record.message) {
    case kMouseMove:
      current.leftDown = LeftHeld(record.wparam);
      current.rightDown = RightHeld(record.wparam);
      DeriveMouseEventKind(current);
      DispatchMouseEvent(current);
      break;
    case kLButtonDown:
    case kRButtonDown:
      if (record.message == kLButtonDown) {
        current.leftDown = true;
      } else {
        current.rightDown = true;
      }
      DeriveMouseEventKind(current);
      input.press = current;
      DispatchMouseEvent(current);
      input.dragging = true;
      break;
    case kLButtonUp:
    case kRButtonUp: {
      const bool left = record.message == kLButtonUp;
      if (left) {
        current.leftDown = false;
      } else {
        current.rightDown = false;
      }
      DeriveMouseEventKind(current);
      DispatchMouseEvent(current);
      DispatchReleaseAsMove(left);
      input.dragging = false;
      break;
    }
    case kMouseWheel:
      current.wheel = platform::WheelDelta(record.wparam) > 0 ? 1 : -1;
      current.leftDown = LeftHeld(record.wparam);
      current.rightDown = RightHeld(record.wparam);
      DeriveMouseEventKind(current);
      current.kind = MouseEventKind::Wheel;
      DispatchMouseEvent(current);
      break;
    default:  // a double click does nothing beyond the hover update
      break;
  }
}

void DeriveMouseEventKind(MouseEventArgs& event) {
  InputState& input = Toolkit().Input;
  const MouseEventArgs& previous = input.previous;
  event.previousKind = previous.kind;
  event.dx = event.x - previous.x;
  event.dy = event.y - previous.y;
  if (event.leftDown != previous.leftDown) event.leftChanged = true;
  if (event.rightDown != previous.rightDown) event.rightChanged = true;

  const bool l = event.leftDown, lc = event.leftChanged;
  const bool r = event.rightDown, rc = event.rightChanged;
  if (!l && !r && !lc && !rc) {
    event.kind = MouseEventKind::Move;
  } else if (l && !lc && !r && !rc) {
    event.kind = MouseEventKind::LeftDrag;
  } else if (r && !rc && !l && !lc) {
    event.kind = MouseEventKind::RightDrag;
  } else if (!l && lc && !r && !rc) {
    event.kind = MouseEventKind::LeftRelease;
  } else if (!r && rc && !l && !lc) {
    event.kind = MouseEventKind::RightRelease;
  }

  event.dragStarted =
      event.kind == MouseEventKind::LeftDrag && input.lastDerivedKind != MouseEventKind::LeftDrag;
  event.dragEnded =
      (event.kind == MouseEventKind::LeftRelease && input.lastDerivedKind == MouseEventKind::LeftDrag) ||
      (event.kind == MouseEventKind::RightRelease && input.lastDerivedKind == MouseEventKind::RightDrag);
  input.lastDerivedKind = event.kind;
}

void DispatchMouseEvent(MouseEventArgs event) {
  InputState& input = Toolkit().Input;
  input.previous = event;
  Control* root = Toolkit().Window.DocumentRoot;
  if (root != nullptr) root->PreDispatch(event);

  if (input.capture != nullptr) {
    input.capture->DispatchMouse(event);
    if (!event.handled && root != nullptr) root->DispatchMouse(event);
    return;
  }
  if (Toolkit().Hover != nullptr) {
    ScopedLock hold(Toolkit().HoverLock);
    // Read again under the lock: PreDispatch may have changed the tree.
    if (Control* hover = Toolkit().Hover) {
      hover->ToLocal(event);
      hover->DispatchMouse(event);
    }
    return;
  }
  if (root != nullptr) root->DispatchMouse(event);
}

bool DeliverKeyMessage(const platform::WindowMessage& message) {
  using namespace platform::msg;
  int32_t code = 0;
  if (message.message == kKeyDown || message.message == kSysKeyDown) {
    code = static_cast<int32_t>(message.wparam & 0xFF) + 256;
  } else if (message.message == kChar) {
    code = static_cast<int32_t>(message.wparam & 0xFF);
  } else {
    return false;
  }
  // Escape closes an open context menu (the capture control) and goes no further: the focus
  // control would take it for its own (a tool closes, a search is cleared) under the open menu.
  InputState& input = Toolkit().Input;
  const bool escape_character_dropped = input.dropEscapeCharacter;
  input.dropEscapeCharacter = false;
  if (code == platform::vk::kEscape + 256 && input.capture != nullptr) {
    input.capture = nullptr;
    input.dropEscapeCharacter = true;  // the character of the same press follows
    return true;
  }
  if (escape_character_dropped && code == platform::vk::kEscape) return true;
  LockKeyboard();
  if (Control* focus = Toolkit().KeyboardFocus) focus->OnKey(code);
  UnlockKeyboard();
  return true;
}
