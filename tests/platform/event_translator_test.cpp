/*
 * Feeds hand-made SDL events to an EventTranslator and compares the Windows-style messages that
 * come out. Small builders fill in the events, Translate appends the messages to a vector, and
 * Describe turns that vector into one line of text for the tables of cases. The translator
 * remembers held keys, mouse buttons and the window size from one event to the next, so the order
 * of events matters and each test or case starts with a new translator. The last test checks the
 * scancode table by itself.
 */
#include "platform/EventTranslator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KeyMap.h"
#include "platform/VirtualKeys.h"

namespace {
using namespace platform;

// Passed to each translator as the event type that stands for a timer; the timer test sends an
// event of this type.
constexpr uint32_t kTimerType = SDL_USEREVENT + 7;

// The modifiers default to none even where a case holds Ctrl or Alt, so the translator has to know
// those from the earlier key events. The window id stays 0, which the translators built with 0
// accept.
SDL_Event Key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

// snprintf cuts text that is too long for SDL's fixed array and still ends it with a zero.
SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  return event;
}

SDL_Event Button(Uint8 button, bool down, int x, int y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event Motion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// Positive notches turn away from the user. SDL marks a reversed wheel by its direction field and
// leaves it to the reader to turn the sign back.
SDL_Event Wheel(int notches, int x, int y, bool flipped = false) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return event;
}

SDL_Event Window(SDL_WindowEventID id, int data1 = 0, int data2 = 0, Uint32 window_id = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  event.window.data1 = data1;
  event.window.data2 = data2;
  event.window.windowID = window_id;
  return event;
}

// "down 256" style: the messages' names and wparams, for table comparisons.
std::string Describe(const std::vector<WindowMessage>& messages) {
  // Positions and sizes travel in lparam, which this text leaves out, so the tests that care about
  // them look at the messages themselves.
  std::string text;
  for (const WindowMessage& m : messages) {
    if (!text.empty()) text += ' ';
    switch (m.message) {
      case msg::kKeyDown: text += "down"; break;
      case msg::kKeyUp: text += "up"; break;
      case msg::kSysKeyDown: text += "sysdown"; break;
      case msg::kSysKeyUp: text += "sysup"; break;
      case msg::kChar: text += "char"; break;
      case msg::kMouseMove: text += "move"; break;
      case msg::kLButtonDown: text += "ldown"; break;
      case msg::kLButtonUp: text += "lup"; break;
      case msg::kRButtonDown: text += "rdown"; break;
      case msg::kRButtonUp: text += "rup"; break;
      case msg::kMouseWheel: text += "wheel"; break;
      case msg::kSize: text += "size"; break;
      case msg::kClose: text += "close"; break;
      case msg::kTimer: text += "timer"; break;
      // An unexpected message shows up as "?" and fails the comparison instead of going unseen.
      default: text += "?"; break;
    }
    text += ' ';
    // A wheel message packs its turn inside wparam, so WheelDelta takes out the signed number: two
    // notches towards the user read "wheel -240".
    text += m.message == msg::kMouseWheel ? std::to_string(WheelDelta(m.wparam)) : std::to_string(m.wparam);
  }
  return text;
}

// All events go through the same translator, so a Ctrl pressed by the first still counts for the
// ones after it.
std::string TranslateAll(EventTranslator& translator, const std::vector<SDL_Event>& events) {
  std::vector<WindowMessage> out;
  for (const SDL_Event& event : events) translator.Translate(event, out);
  return Describe(out);
}

// A letter's character comes from the text event that follows its key. Backspace, Tab, Enter and
// Escape bring no text event, so their characters must be made from the key press, as must those
// of Ctrl with a letter.
TEST(EventTranslator, KeysGiveKeyMessagesAndTheControlCharactersWindowsSynthesises) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::string expected;
  };
  // Ctrl with a letter gives the letter's place in the alphabet: A is 65 and gives 65 - 64 = 1, Z
  // is 90 and gives 26. Characters are bytes of the Windows-1252 code page, where the euro sign is
  // 128 and e with an acute accent 233; the Chinese character has no place there and becomes "?",
  // which is 63.
  const Case cases[] = {
      {"letter: the character comes from text input", {Key(SDL_SCANCODE_A, true), Text("a"), Key(SDL_SCANCODE_A, false)},
       "down 65 char 97 up 65"},
      {"backspace", {Key(SDL_SCANCODE_BACKSPACE, true)}, "down 8 char 8"},
      {"tab", {Key(SDL_SCANCODE_TAB, true)}, "down 9 char 9"},
      {"enter", {Key(SDL_SCANCODE_RETURN, true)}, "down 13 char 13"},
      {"keypad enter", {Key(SDL_SCANCODE_KP_ENTER, true)}, "down 13 char 13"},
      {"escape", {Key(SDL_SCANCODE_ESCAPE, true)}, "down 27 char 27"},
      {"ctrl+a and ctrl+z", {Key(SDL_SCANCODE_LCTRL, true), Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_Z, true)},
       "down 17 down 65 char 1 down 90 char 26"},
      {"ctrl+backspace and ctrl+enter",
       {Key(SDL_SCANCODE_RCTRL, true), Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_RETURN, true)},
       "down 17 down 8 char 127 down 13 char 10"},
      {"alt makes system keys without characters",
       {Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_F, true), Key(SDL_SCANCODE_ESCAPE, true),
        Key(SDL_SCANCODE_F, false), Key(SDL_SCANCODE_LALT, false)},
       "sysdown 18 sysdown 70 sysdown 27 sysup 70 sysup 18"},
      {"F10 is a system key", {Key(SDL_SCANCODE_F10, true)}, "sysdown 121"},
      {"ctrl+alt (AltGr) is no system key and gives no control character",
       {Key(SDL_SCANCODE_LCTRL, true), Key(SDL_SCANCODE_RALT, true), Key(SDL_SCANCODE_E, true), Text("\xE2\x82\xAC")},
       "down 17 down 18 down 69 char 128"},
      {"navigation keys", {Key(SDL_SCANCODE_PAGEUP, true), Key(SDL_SCANCODE_DOWN, true), Key(SDL_SCANCODE_PRINTSCREEN, true)},
       "down 33 down 40 down 44"},
      {"text outside the code page becomes ?", {Text("\xC3\xA9\xE4\xB8\xAD")}, "char 233 char 63"},
      {"keys without a code give nothing", {Key(SDL_SCANCODE_AUDIONEXT, true)}, ""},
  };
  for (const Case& c : cases) {
    // Several cases end with Ctrl or Alt still held, so a shared translator would carry the
    // modifier into the next case.
    EventTranslator translator(kTimerType, 0);
    EXPECT_EQ(TranslateAll(translator, c.events), c.expected) << c.what;
  }
}

// Each Shift press sets two entries, the sided one and the generic one. The generic entry may
// clear only when both sides are up, so releasing the left key alone must not clear it.
TEST(EventTranslator, KeyTableHoldsGenericAndSidedModifiersAndTheCapsToggle) {
  EventTranslator translator(kTimerType, 0);
  std::vector<WindowMessage> out;
  translator.Translate(Key(SDL_SCANCODE_LSHIFT, true), out);
  translator.Translate(Key(SDL_SCANCODE_RSHIFT, true), out);
  translator.Translate(Key(SDL_SCANCODE_LSHIFT, false), out);
  EXPECT_TRUE(translator.IsDown(vk::kShift)) << "right Shift still held";
  EXPECT_FALSE(translator.IsDown(vk::kLShift));
  EXPECT_TRUE(translator.IsDown(vk::kRShift));
  translator.Translate(Key(SDL_SCANCODE_RSHIFT, false), out);
  EXPECT_FALSE(translator.IsDown(vk::kShift));

  // Caps Lock has two independent bits: held, which goes with the key's release, and toggled,
  // which stays while the events carry KMOD_CAPS.
  translator.Translate(Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS), out);
  EXPECT_EQ(translator.KeyTable()[vk::kCapital], kKeyDownBit | kKeyToggledBit);
  translator.Translate(Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS), out);
  EXPECT_EQ(translator.KeyTable()[vk::kCapital], kKeyToggledBit);

  // Keys released while another window has the focus never reach this one.
  translator.Translate(Key(SDL_SCANCODE_ESCAPE, true, KMOD_CAPS), out);
  translator.Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST), out);
  EXPECT_FALSE(translator.IsDown(vk::kEscape));
  // Losing the focus clears the held bits only; the Caps Lock toggle is a state of the keyboard
  // and survives.
  EXPECT_EQ(translator.KeyTable()[vk::kCapital], kKeyToggledBit);
}

// The button bits in wparam give the state after the event: a press includes its own button and a
// release leaves it out. Ctrl is added from the key table's state, so the right press carries
// left, right and control together.
TEST(EventTranslator, MouseMessagesCarryButtonBitsAndClientPositions) {
  EventTranslator translator(kTimerType, 0);
  std::vector<WindowMessage> out;
  translator.Translate(Button(SDL_BUTTON_LEFT, true, 10, 20), out);
  translator.Translate(Motion(-5, 700), out);  // dragged out of the window's left edge
  translator.Translate(Key(SDL_SCANCODE_LCTRL, true), out);
  translator.Translate(Button(SDL_BUTTON_RIGHT, true, 11, 21), out);
  translator.Translate(Button(SDL_BUTTON_MIDDLE, true, 11, 21), out);
  translator.Translate(Button(SDL_BUTTON_LEFT, false, 12, 22), out);
  translator.Translate(Button(SDL_BUTTON_RIGHT, false, 12, 22), out);
  // Seven events give six messages. The assertion also ends the test before the indexing below
  // could run past the vector.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].message, msg::kLButtonDown);
  EXPECT_EQ(out[0].wparam, mk::kLButton);
  EXPECT_EQ(PointX(out[0].lparam), 10);
  EXPECT_EQ(PointY(out[0].lparam), 20);
  EXPECT_EQ(out[1].message, msg::kMouseMove);
  EXPECT_EQ(out[1].wparam, mk::kLButton);
  // Each coordinate is a signed 16-bit half of lparam; read as unsigned, -5 would come back as
  // 65531.
  EXPECT_EQ(PointX(out[1].lparam), -5);
  EXPECT_EQ(PointY(out[1].lparam), 700);
  EXPECT_EQ(out[2].message, msg::kKeyDown);
  EXPECT_EQ(out[3].message, msg::kRButtonDown);
  EXPECT_EQ(out[3].wparam, mk::kLButton | mk::kRButton | mk::kControl);
  EXPECT_EQ(out[4].message, msg::kLButtonUp);  // the middle button gave nothing
  EXPECT_EQ(out[4].wparam, mk::kRButton | mk::kControl);
  EXPECT_EQ(out[5].message, msg::kRButtonUp);
  EXPECT_EQ(out[5].wparam, mk::kControl);
  EXPECT_FALSE(translator.IsDown(vk::kLButton));
}

// One notch is 120, so -2 gives -240. A flipped wheel has its sign turned, 1 giving -120, and an
// event with no vertical turn gives no message.
TEST(EventTranslator, WheelGivesSignedNotchesAtThePointer) {
  EventTranslator translator(kTimerType, 0);
  EXPECT_EQ(TranslateAll(translator, {Wheel(1, 30, 40), Wheel(-2, 30, 40), Wheel(1, 0, 0, true), Wheel(0, 0, 0)}),
            "wheel 120 wheel -240 wheel -120");
  std::vector<WindowMessage> out;
  translator.Translate(Wheel(1, 30, 40), out);
  EXPECT_EQ(PointX(out[0].lparam), 30);
  EXPECT_EQ(PointY(out[0].lparam), 40);
}

// The wparam of a size message is 1 for minimised and 0 otherwise. A window's close event and
// SDL's quit event both become a close message, and a timer event's code becomes the timer id.
TEST(EventTranslator, WindowEventsTimersAndQuitRequests) {
  EventTranslator translator(kTimerType, 0);
  std::vector<WindowMessage> out;
  translator.Translate(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1023, 700), out);
  translator.Translate(Window(SDL_WINDOWEVENT_MINIMIZED), out);
  translator.Translate(Window(SDL_WINDOWEVENT_RESTORED), out);
  translator.Translate(Window(SDL_WINDOWEVENT_CLOSE), out);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  translator.Translate(quit, out);
  SDL_Event timer{};
  timer.type = kTimerType;
  timer.user.code = 2362;
  translator.Translate(timer, out);
  EXPECT_EQ(Describe(out), "size 0 size 1 size 0 close 0 close 0 timer 2362");
  // Width sits in the low 16 bits and height in the high 16.
  EXPECT_EQ(out[0].lparam, 1023 | (700 << 16));
  EXPECT_EQ(out[1].lparam, 0) << "minimised: 0 x 0";
  // The restored event brings no size of its own, its data being 0, so the translator must have
  // kept 1023 x 700 through the minimising.
  EXPECT_EQ(out[2].lparam, 1023 | (700 << 16)) << "restored: the size before";
}

// Events of window 8 must give no message and also leave the key table alone; otherwise a key
// pressed elsewhere would look held here.
TEST(EventTranslator, OnlyTheAttachedWindowsEventsCount) {
  EventTranslator translator(kTimerType, 7);
  SDL_Event other = Key(SDL_SCANCODE_A, true);
  other.key.windowID = 8;
  SDL_Event own = Key(SDL_SCANCODE_B, true);
  own.key.windowID = 7;
  EXPECT_EQ(TranslateAll(translator, {other, Window(SDL_WINDOWEVENT_CLOSE, 0, 0, 8), own}), "down 66");
  EXPECT_FALSE(translator.IsDown('A'));
}

TEST(KeyMap, ScancodesMapToVirtualKeys) {
  // SDL numbers the digit 0 after 9, on the main keys and on the keypad, while the virtual keys
  // start at 0. Both ends are listed because a plain offset from 0 would go wrong. Either side's
  // Shift, Ctrl or Alt maps to the generic code.
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_Z, 'Z'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_F1, vk::kF1}, {SDL_SCANCODE_F12, vk::kF1 + 11}, {SDL_SCANCODE_LSHIFT, vk::kShift},
      {SDL_SCANCODE_RCTRL, vk::kControl}, {SDL_SCANCODE_LALT, vk::kMenu}, {SDL_SCANCODE_CAPSLOCK, vk::kCapital},
      {SDL_SCANCODE_ESCAPE, vk::kEscape}, {SDL_SCANCODE_PAGEUP, vk::kPrior}, {SDL_SCANCODE_PAGEDOWN, vk::kNext},
      {SDL_SCANCODE_END, vk::kEnd}, {SDL_SCANCODE_HOME, vk::kHome}, {SDL_SCANCODE_LEFT, vk::kLeft},
      {SDL_SCANCODE_UP, vk::kUp}, {SDL_SCANCODE_RIGHT, vk::kRight}, {SDL_SCANCODE_DOWN, vk::kDown},
      {SDL_SCANCODE_PRINTSCREEN, vk::kSnapshot}, {SDL_SCANCODE_DELETE, vk::kDelete},
      {SDL_SCANCODE_KP_0, vk::kNumpad0}, {SDL_SCANCODE_KP_9, vk::kNumpad0 + 9}, {SDL_SCANCODE_MINUS, vk::kOemMinus},
  };
  for (const auto& [scancode, code] : cases) EXPECT_EQ(ScancodeToVirtualKey(scancode), code) << scancode;
  EXPECT_EQ(SidedModifierKey(SDL_SCANCODE_RALT), vk::kRMenu);
  // 0 means that the key is not a sided modifier.
  EXPECT_EQ(SidedModifierKey(SDL_SCANCODE_A), 0);
}

}  // namespace
