/*
 * Appends zero or more window-message records for each SDL event and keeps the key table that the
 * records' button and modifier bits are read from. Translate drops events of other windows and
 * hands the larger kinds to a handler each. The handlers change the table before they build a
 * record, so a button press already carries its own bit. Because the table and the last client
 * size carry over from one event to the next, events must be fed in the order they arrived.
 */
#include "platform/EventTranslator.h"

#include <string>

#include "platform/KeyMap.h"
#include "platform/VirtualKeys.h"
#include "platform/Windows1252.h"

namespace platform {
namespace {
constexpr int64_t kRepeatBit = int64_t{1} << 30;
// In a key message's lparam bit 30 means the key was down before and bit 31 that it is being
// released; the low bits hold the repeat count, 1 throughout here. The 64-bit literals keep bit 31
// from making the value negative.
constexpr int64_t kReleaseBits = (int64_t{1} << 30) | (int64_t{1} << 31);

bool ForThisWindow(uint32_t wanted, uint32_t actual) { return wanted == 0 || wanted == actual; }
}  // namespace

EventTranslator::EventTranslator(uint32_t timer_event_type, uint32_t window_id)
    : timer_event_type_(timer_event_type), window_id_(window_id) {}

void EventTranslator::NoteClientSize(int width, int height) {
  width_ = width;
  height_ = height;
}

// The mask keeps any code inside the 256 entries. Only the down bit changes, so Caps Lock's toggle
// survives presses and releases.
void EventTranslator::SetDown(int virtual_key, bool down) {
  uint8_t& entry = keys_[virtual_key & 0xFF];
  entry = down ? static_cast<uint8_t>(entry | kKeyDownBit) : static_cast<uint8_t>(entry & ~kKeyDownBit);
}

uint64_t EventTranslator::ModifierBits() const {
  return (IsDown(vk::kShift) ? mk::kShift : 0) | (IsDown(vk::kControl) ? mk::kControl : 0);
}

uint64_t EventTranslator::ButtonBits() const {
  return (IsDown(vk::kLButton) ? mk::kLButton : 0) | (IsDown(vk::kRButton) ? mk::kRButton : 0);
}

// Only appends to `out`; records already there stay.
void EventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ForThisWindow(window_id_, event.key.windowID)) OnKey(event.key, event.type == SDL_KEYDOWN, out);
      return;
    case SDL_TEXTINPUT:
      if (ForThisWindow(window_id_, event.text.windowID)) OnText(event.text.text, out);
      return;
    case SDL_MOUSEMOTION:
      if (!ForThisWindow(window_id_, event.motion.windowID)) return;
      out.push_back({msg::kMouseMove, ButtonBits() | ModifierBits(), PackPoint(event.motion.x, event.motion.y)});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ForThisWindow(window_id_, event.button.windowID)) OnButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, out);
      return;
    // A flipped wheel reports its values reversed, so the sign is turned back. The delta must fit
    // a signed 16-bit field: at 120 a notch, 300 notches would be 36000 and are cut to 32767.
    case SDL_MOUSEWHEEL: {
      if (!ForThisWindow(window_id_, event.wheel.windowID)) return;
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return;  // a sideways scroll
      int delta = notches * WheelStep;
      if (delta > 32767) delta = 32767;
      if (delta < -32768) delta = -32768;
      out.push_back({msg::kMouseWheel, PackWheel(delta, ButtonBits() | ModifierBits()),
                     PackPoint(event.wheel.mouseX, event.wheel.mouseY)});
      return;
    }
    case SDL_WINDOWEVENT:
      if (ForThisWindow(window_id_, event.window.windowID)) OnWindow(event.window, out);
      return;
    // A quit request belongs to no window, so it is not filtered by window id.
    case SDL_QUIT:
      out.push_back({msg::kClose, 0, 0});
      return;
    default:
      // The timer's type is known only at run time and cannot be a case label. The id passes
      // through 32 unsigned bits so that a negative code is not sign-extended: -1 becomes
      // 4294967295.
      if (event.type == timer_event_type_)
        out.push_back({msg::kTimer, static_cast<uint64_t>(static_cast<uint32_t>(event.user.code)), 0});
      return;
  }
}

void EventTranslator::OnKey(const SDL_KeyboardEvent& key, bool down, std::vector<WindowMessage>& out) {
  const int code = ScancodeToVirtualKey(key.keysym.scancode);
  const int sided = SidedModifierKey(key.keysym.scancode);
  // Caps Lock's toggle as the system reports it with this key.
  if (key.keysym.mod & KMOD_CAPS) keys_[vk::kCapital] |= kKeyToggledBit;
  else keys_[vk::kCapital] &= static_cast<uint8_t>(~kKeyToggledBit);
  // An unmapped key ends here, after its event has still refreshed the Caps Lock toggle.
  if (code == 0) return;

  // A release is a system key when Alt was held as it happened (the release of Alt itself too).
  const bool system_release = IsDown(vk::kMenu) && !IsDown(vk::kControl);
  // Shift, Ctrl and Alt have a left, a right and a general entry. The general one stays down while
  // either side is: with both Shifts held, releasing the left clears only the left entry.
  if (sided != 0) {
    SetDown(sided, down);
    const int pair = sided & ~1;  // the left code; the right one follows it
    SetDown(code, IsDown(pair) || IsDown(pair + 1));
  } else {
    SetDown(code, down);
  }
  if (!down) {
    out.push_back({system_release ? msg::kSysKeyUp : msg::kKeyUp, static_cast<uint64_t>(code), 1 | kReleaseBits});
    return;
  }

  // Read after the table update, unlike the release test above, so that pressing Alt itself
  // already counts as a system key. With Ctrl held as well, the press is an ordinary one.
  const bool alt = IsDown(vk::kMenu);
  const bool ctrl = IsDown(vk::kControl);
  const bool system = (alt && !ctrl) || code == vk::kF10;
  out.push_back({system ? msg::kSysKeyDown : msg::kKeyDown, static_cast<uint64_t>(code), 1 | (key.repeat ? kRepeatBit : 0)});
  if (alt && !ctrl) return;

  // Only control characters are made here; printable ones come through OnText and would be typed
  // twice if added. Ctrl+C gives 'C' - 'A' + 1 = 3. Letters with Ctrl and Alt together are left
  // out, since AltGr layouts type real characters that way.
  int character = -1;
  if (code == vk::kBack) character = ctrl ? 127 : 8;
  else if (code == vk::kTab && !ctrl) character = 9;
  else if (code == vk::kReturn) character = ctrl ? 10 : 13;
  else if (code == vk::kEscape) character = 27;
  else if (ctrl && !alt && code >= 'A' && code <= 'Z') character = code - 'A' + 1;
  if (character >= 0) out.push_back({msg::kChar, static_cast<uint64_t>(character), 1});
}

// One event may hold several characters. The cast to unsigned char keeps codes above 127 positive:
// é is 233, not a huge sign-extended number.
void EventTranslator::OnText(const char* utf8, std::vector<WindowMessage>& out) {
  for (const char c : Utf8ToWindows1252(utf8))
    out.push_back({msg::kChar, static_cast<uint64_t>(static_cast<unsigned char>(c)), 1});
}

// Buttons live in the same table as keys, so later mouse moves report them as held. A release
// record no longer has its own button's bit.
void EventTranslator::OnButton(const SDL_MouseButtonEvent& button, bool down, std::vector<WindowMessage>& out) {
  uint32_t message = 0;
  if (button.button == SDL_BUTTON_LEFT) {
    SetDown(vk::kLButton, down);
    message = down ? msg::kLButtonDown : msg::kLButtonUp;
  } else if (button.button == SDL_BUTTON_RIGHT) {
    SetDown(vk::kRButton, down);
    message = down ? msg::kRButtonDown : msg::kRButtonUp;
  } else {
    return;
  }
  out.push_back({message, ButtonBits() | ModifierBits(), PackPoint(button.x, button.y)});
}

void EventTranslator::OnWindow(const SDL_WindowEvent& window, std::vector<WindowMessage>& out) {
  switch (window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Stored because a restore event carries no size of its own; minimising leaves these fields
      // alone.
      width_ = window.data1;
      height_ = window.data2;
      out.push_back({msg::kSize, 0, PackPoint(width_, height_)});
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.push_back({msg::kSize, 1, 0});
      return;
    case SDL_WINDOWEVENT_RESTORED:
      // Nothing is sent while no size is known.
      if (width_ > 0 && height_ > 0) out.push_back({msg::kSize, 0, PackPoint(width_, height_)});
      return;
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back({msg::kClose, 0, 0});
      return;
    // Only the down bits are cleared: Caps Lock keeps its toggle, and no key-up records are sent.
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Releases that happen in another window never reach this one.
      for (auto& entry : keys_) entry &= static_cast<uint8_t>(~kKeyDownBit);
      return;
    default:
      return;
  }
}

}  // namespace platform
