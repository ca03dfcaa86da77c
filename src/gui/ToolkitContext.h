// gui/ToolkitContext.h
// Everything the toolkit shares across the process, in one struct reached through Toolkit(): the
// window values, the hover, keyboard-focus and capture controls, the mouse input state, the shared
// fonts and spacers, the GL nesting counters, the font pin, the texture size limit and the three
// toolkit locks. One context lives for the whole run (never destroyed); tests start from ResetToolkitForTests().
//
// Threads: the main (GUI/GL) thread reads and writes everything here, except:
//   GuiTreeLock        guards every control's children list. AddChild, RemoveChild,
//                      ReleaseChildren, DeleteChildren and child reordering take it; the document
//                      root holds it around its update and draw passes, so a worker thread that
//                      changes the tree must take it too.
//   HoverLock          guards Hover and HoverStartSeconds (SetHoverControl takes it).
//   KeyboardFocusLock  guards KeyboardFocus (SetKeyboardFocus takes it); keys are delivered under it.
//   PinLock            guards PinnedFontFile, which any thread may read (FontLookup.h).
//   The fonts may measure from any thread; they draw on the GL thread.
// The three toolkit locks are re-entrant LazyLocks, created on first use, never destroyed. When both
// the hover and the keyboard-focus lock are needed, take the hover lock first. Drawing reads Hover
// and KeyboardFocus without the locks (GUI thread).
//
// Hover, KeyboardFocus and Input.capture are not owned; a control's destructor clears them, so they
// never point to a deleted control. The fonts are empty until start-up calls SetUpFonts
// (SharedFonts.h); tests may set or reset them. The four spacers exist for the whole run (Spacer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/LazyLock.h"
#include "gui/ColorRGBA.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/InputState.h"
#include "gui/WindowState.h"

class Control;
class Spacer;

struct ToolkitContext {
  ToolkitContext();
  ToolkitContext(const ToolkitContext&) = delete;
  ToolkitContext& operator=(const ToolkitContext&) = delete;

  WindowState Window;

  // The control under the pointer as last decided by the input dispatch, or none, and the whole
  // seconds of the monotonic clock at which it became the hover control.
  Control* Hover = nullptr;
  int64_t HoverStartSeconds = 0;
  // The control that receives keys, or none.
  Control* KeyboardFocus = nullptr;
  InputState Input;

  //   DefaultFont  size 10, "Arial", else "Helvetica", else "Arial Bold"; tab stops 8 blanks apart
  //   SmallFont    size 9,  "Arial^Helvetica^Arial Bold"; tab stops 8 blanks apart
  //   FixedFont    size 9,  "Consolas^Courier New^Courier^Terminal^System"; tab stops 4 blanks apart
  std::shared_ptr<Font> DefaultFont;
  std::shared_ptr<Font> SmallFont;
  std::shared_ptr<Font> FixedFont;

  // Never attached to a parent, never drawn, never deleted; forms put them into any number of layouts.
  Spacer* const TinySpacer;     // "TinySpacer", 2 x 2
  Spacer* const DefaultSpacer;  // "DefaultSpacer", 4 x 4
  Spacer* const DoubleSpacer;   // "DoubleSpacer", 8 x 8
  Spacer* const QuadSpacer;     // "QuadSpacer", 16 x 16

  GL::NestingCounters Nesting;

  // GL_MAX_TEXTURE_SIZE, 0 until read with a current context (MaxTextureSize in GLTexture.h).
  int32_t MaxTextureSize = 0;
  // The font file every font loads instead of looking one up, when not empty (FontLookup.h).
  std::string PinnedFontFile;

  LazyLock GuiTreeLock;
  LazyLock HoverLock;
  LazyLock KeyboardFocusLock;
  std::mutex PinLock;
};

// The one context of the process.
ToolkitContext& Toolkit();

// Back to a fresh start for the next test: no hover, focus or capture control, a fresh input
// state, empty keyboard tables and nesting counters at 0. Window size, fonts, spacers, the font
// pin and the locks stay.
void ResetToolkitForTests();

// Nothing when `control` already is the hover control (the start time stays, so a tooltip is not
// restarted); otherwise, under the hover lock, notes the time and makes it (or none) the hover control.
void SetHoverControl(Control* control);
bool IsHoverControl(const Control* control);

// Nothing when `control` already has the focus; otherwise, under the keyboard-focus lock, gives
// it (or none) the focus.
void SetKeyboardFocus(Control* control);
// Enter and leave the keyboard-focus lock (key delivery runs between them).
void LockKeyboard();
void UnlockKeyboard();

// Stock colours of the toolkit. Drawing takes red, green and blue from them and the alpha from
// WindowState::GuiAlpha.
inline constexpr ColorRGBA DefaultBorderColor{0, 0, 250, 255};
inline constexpr ColorRGBA DefaultHoverColor{128, 128, 255, 255};
// Textures, form frames and captions are drawn in this colour.
inline constexpr ColorRGBA TintColor{255, 255, 255, 255};

// Whole seconds of the monotonic clock (platform::MonotonicMilliseconds / 1000).
int64_t CurrentSeconds();
