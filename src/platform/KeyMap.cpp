/*
 * Translates SDL scancodes into virtual-key numbers, without state. A scancode names a key's place
 * on the keyboard and not its label, so the result does not follow the layout: the key marked A on
 * a French keyboard gives 'Q'. ScancodeToVirtualKey joins the left and right Shift, Control and
 * Alt keys into one number each, and SidedModifierKey tells them apart from the same scancode.
 * Both give 0 for a scancode they have no entry for.
 */
#include "platform/KeyMap.h"

#include <SDL2/SDL_scancode.h>

#include "platform/VirtualKeys.h"

namespace platform {

int ScancodeToVirtualKey(int scancode) {
  // Both sides run in alphabetical order, so the offset carries over: SDL_SCANCODE_C is 2 past A
  // and gives 'A' + 2, which is 'C'.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  // SDL puts 0 after 9, while '0' comes before '1', so 0 has its own case below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return vk::kF1 + (scancode - SDL_SCANCODE_F1);
  // SDL numbers F13 to F24 in a block apart from F1 to F12, hence a second range: F15 gives kF1 +
  // 12 + 2.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return vk::kF1 + 12 + (scancode - SDL_SCANCODE_F13);
  // Keypad 7 gives kNumpad0 + 1 + 6; keypad 0 follows 9 in SDL's order and is left to the switch.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return vk::kNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return vk::kReturn;
    case SDL_SCANCODE_KP_ENTER: return vk::kReturn;
    case SDL_SCANCODE_ESCAPE: return vk::kEscape;
    case SDL_SCANCODE_BACKSPACE: return vk::kBack;
    case SDL_SCANCODE_TAB: return vk::kTab;
    case SDL_SCANCODE_SPACE: return vk::kSpace;
    case SDL_SCANCODE_MINUS: return vk::kOemMinus;
    case SDL_SCANCODE_EQUALS: return vk::kOemPlus;
    case SDL_SCANCODE_LEFTBRACKET: return vk::kOemOpenBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::kOemCloseBracket;
    case SDL_SCANCODE_BACKSLASH: return vk::kOemBackslash;
    case SDL_SCANCODE_NONUSHASH: return vk::kOemBackslash;
    case SDL_SCANCODE_SEMICOLON: return vk::kOemSemicolon;
    case SDL_SCANCODE_APOSTROPHE: return vk::kOemQuote;
    case SDL_SCANCODE_GRAVE: return vk::kOemTilde;
    case SDL_SCANCODE_COMMA: return vk::kOemComma;
    case SDL_SCANCODE_PERIOD: return vk::kOemPeriod;
    case SDL_SCANCODE_SLASH: return vk::kOemSlash;
    case SDL_SCANCODE_NONUSBACKSLASH: return vk::kOem102;
    case SDL_SCANCODE_CAPSLOCK: return vk::kCapital;
    case SDL_SCANCODE_PRINTSCREEN: return vk::kSnapshot;
    case SDL_SCANCODE_SCROLLLOCK: return vk::kScroll;
    case SDL_SCANCODE_PAUSE: return vk::kPause;
    case SDL_SCANCODE_INSERT: return vk::kInsert;
    case SDL_SCANCODE_HOME: return vk::kHome;
    case SDL_SCANCODE_PAGEUP: return vk::kPrior;
    case SDL_SCANCODE_DELETE: return vk::kDelete;
    case SDL_SCANCODE_END: return vk::kEnd;
    case SDL_SCANCODE_PAGEDOWN: return vk::kNext;
    case SDL_SCANCODE_RIGHT: return vk::kRight;
    case SDL_SCANCODE_LEFT: return vk::kLeft;
    case SDL_SCANCODE_DOWN: return vk::kDown;
    case SDL_SCANCODE_UP: return vk::kUp;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::kNumLock;
    case SDL_SCANCODE_KP_DIVIDE: return vk::kDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::kMultiply;
    case SDL_SCANCODE_KP_MINUS: return vk::kSubtract;
    case SDL_SCANCODE_KP_PLUS: return vk::kAdd;
    case SDL_SCANCODE_KP_0: return vk::kNumpad0;
    case SDL_SCANCODE_KP_PERIOD: return vk::kDecimal;
    case SDL_SCANCODE_APPLICATION: return vk::kApps;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::kShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::kControl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return vk::kMenu;
    case SDL_SCANCODE_LGUI: return vk::kLWin;
    case SDL_SCANCODE_RGUI: return vk::kRWin;
    default: return 0;
  }
}

// Gives 0 for the Windows keys too, as ScancodeToVirtualKey already returns a separate number for
// each side.
int SidedModifierKey(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return vk::kLShift;
    case SDL_SCANCODE_RSHIFT: return vk::kRShift;
    case SDL_SCANCODE_LCTRL: return vk::kLControl;
    case SDL_SCANCODE_RCTRL: return vk::kRControl;
    case SDL_SCANCODE_LALT: return vk::kLMenu;
    case SDL_SCANCODE_RALT: return vk::kRMenu;
    default: return 0;
  }
}

}  // namespace platform
