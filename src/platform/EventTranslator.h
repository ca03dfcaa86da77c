// platform/EventTranslator.h
// Turns SDL events into window-message records (WindowMessage.h) and keeps the 256-byte key-state
// table that those records imply, updated before the records of an event are handed out:
//   key press      -> key-down (system key-down while Alt without Ctrl is held, Alt included, and
//                     for F10), plus the control characters Windows synthesises: Backspace 8
//                     (Ctrl 127), Tab 9, Enter 13 (Ctrl 10), Esc 27, Ctrl+A..Z 1..26; none with Alt
//   key release    -> key-up, or system key-up when Alt without Ctrl was held
//   text input     -> one character record per character, in Windows-1252 (others become ?)
//   mouse          -> move, left/right down/up with the button-state bits, wheel with a signed
//                     delta of 120 per notch at the pointer's client position; the middle button,
//                     extra buttons and double-click counts are ignored
//   window         -> size (client width | height << 16), size 0 x 0 when minimised, the last
//                     size again when restored, close; losing the focus releases held keys
//   quit request   -> close
//   timer event    -> timer with the id in wparam
// Owned by the message queue; main thread only. Holds no SDL resources, so tests feed it events.
#pragma once

#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/WindowMessage.h"

namespace platform {

class EventTranslator {
 public:
  // timer_event_type: the registered SDL event type whose user.code is a timer id.
  // window_id: only events of this window are translated; 0 accepts every window.
  EventTranslator(uint32_t timer_event_type, uint32_t window_id);

  void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);
  // The client size a restore reports until the first size event arrives.
  void NoteClientSize(int width, int height);

  // Bit 7 down, bit 0 toggled (Caps Lock), indexed by virtual-key code.
  const std::array<uint8_t, 256>& KeyTable() const { return keys_; }
  bool IsDown(int virtual_key) const { return (keys_[virtual_key & 0xFF] & 0x80) != 0; }

 private:
  void OnKey(const SDL_KeyboardEvent& key, bool down, std::vector<WindowMessage>& out);
  void OnText(const char* utf8, std::vector<WindowMessage>& out);
  void OnButton(const SDL_MouseButtonEvent& button, bool down, std::vector<WindowMessage>& out);
  void OnWindow(const SDL_WindowEvent& window, std::vector<WindowMessage>& out);
  void SetDown(int virtual_key, bool down);
  uint64_t ModifierBits() const;  // MK_SHIFT and MK_CONTROL from the table
  uint64_t ButtonBits() const;    // MK_LBUTTON and MK_RBUTTON from the table

  uint32_t timer_event_type_;
  uint32_t window_id_;
  std::array<uint8_t, 256> keys_{};
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform
