// gui/WindowState.h
// The window values that everything that draws or handles input reads: client size, stereo
// set-up, keyboard tables, running flag, the document root. Held in the toolkit context
// (Toolkit().Window); main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/ProgramSettings.h"

class Control;
namespace platform {
class GLWindow;
}

struct WindowState {
  // Client width of the control tree, a multiple of 4, and height, at least 1 after a resize.
  int Width = static_cast<int>(settings::kWidth.defaultInteger);
  int Height = static_cast<int>(settings::kHeight.defaultInteger);
  float Aspect = 1.0f;      // Width / Height
  int StereoMode = 0;       // 0 none, 1 side by side, 2 quad-buffered
  bool TwoView = false;     // side by side, the control tree squeezed to half its width
  int CurrentEye = 0;       // 0 left, 1 right, during a stereo frame
  float EyeSeparation = 0;  // -0.5 .. 0.5
  bool PopupWindow = false;
  uint8_t GuiAlpha = static_cast<uint8_t>(settings::kGuiAlpha.defaultInteger);
  unsigned DrawBuffer = 0x0405;  // GL_BACK
  static constexpr float FieldOfView = 60.0f;
  static constexpr float NearPlane = 0.25f;
  static constexpr float FarPlane = 4096.0f;
  int ColorBits = 32;
  int ProcessorCount = 0;

  // Two tables that trade places at every key message: bit 7 down, bit 0 toggled (Caps Lock).
  std::array<uint8_t, 256> KeyTables[2] = {};
  uint8_t* KeyState = KeyTables[0].data();
  uint8_t* PreviousKeyState = KeyTables[1].data();

  bool Running = true;
  bool CaretVisible = false;
  bool StartupDone = false;            // set once start-up has made the document, never cleared
  Control* DocumentRoot = nullptr;     // emptied by the busy screen while it pumps messages

  // The main window and its main rendering context (made by start-up, released at shutdown).
  // The window's own surface takes the place of a separate device context.
  platform::GLWindow* MainWindow = nullptr;
  void* RenderContext = nullptr;  // a platform::GLContext

  bool IsKeyDown(int virtual_key) const { return (KeyState[virtual_key & 0xFF] & 0x80) != 0; }
  bool WasKeyDown(int virtual_key) const { return (PreviousKeyState[virtual_key & 0xFF] & 0x80) != 0; }
  // Makes the current table the previous one; the caller fills the new current table.
  void SwapKeyTables() { std::swap(KeyState, PreviousKeyState); }
};
