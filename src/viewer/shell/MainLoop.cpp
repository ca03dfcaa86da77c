#include "viewer/shell/MainLoop.h"

#include <new>

#include "core/Log.h"
#include "gui/MinimalForm.h"
#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "platform/Timers.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/RenderFrame.h"

namespace {
constexpr int kMessagesPerFrame = 25;

// Set by a Shift+Escape press until the main loop takes it.
bool shift_escape_pressed = false;

// Frames come with input and the caret's blink; while a docked form slides, a timer of short
// period brings the frames that carry the slide to its end.
void KeepSlidingFormsMoving() {
  static bool running = false;
  const bool wanted = TakeSlideFrameRequest();
  if (wanted == running) return;
  if (wanted)
    platform::SetTimer(shell_timers::kSlideFrame, shell_timers::kSlideFrameMs);
  else
    platform::KillTimer(shell_timers::kSlideFrame);
  running = wanted;
}

bool ShiftEscapeInFront(const WindowState& state) {
  return state.MainWindow != nullptr && state.MainWindow->HasInputFocus() &&
         state.IsKeyDown(platform::vk::kEscape) && state.IsKeyDown(platform::vk::kShift);
}
}  // namespace

bool IsShiftEscapePress(const platform::WindowMessage& message, const WindowState& state) {
  const bool key_down = message.message == platform::msg::kKeyDown || message.message == platform::msg::kSysKeyDown;
  return key_down && message.wparam == platform::vk::kEscape && state.IsKeyDown(platform::vk::kShift);
}

void DispatchNotingShiftEscape(const platform::WindowMessage& message) {
  DispatchWindowMessage(message);
  if (IsShiftEscapePress(message, Toolkit().Window)) shift_escape_pressed = true;
}

bool TakeShiftEscapePress() {
  const bool pressed = shift_escape_pressed;
  shift_escape_pressed = false;
  return pressed;
}

bool RunIsEnding() { return !Toolkit().Window.Running || shift_escape_pressed; }

void RunMainLoop() {
  WindowState& state = Toolkit().Window;
  UpdateMinimumWindowSize();
  // Dispatches one message; true when it, or a load it started, let the Shift+Escape press
  // through that ends the run.
  const auto dispatch = [](const platform::WindowMessage& message) {
    if (message.message != platform::msg::kQuit) DispatchNotingShiftEscape(message);
    return TakeShiftEscapePress();
  };
  bool out_of_memory = false;  // the last turn ran out: said once, not at every frame
  while (state.Running) {
    // A load that the last frame ran may have let the press through too.
    bool end = ShiftEscapeInFront(state) || TakeShiftEscapePress();
    platform::WindowMessage message;
    try {
      if (!end) {
        if (!platform::GetMessage(message)) break;
        end = dispatch(message);
        for (int taken = 0; !end && taken < kMessagesPerFrame && platform::PeekMessage(message);
             ++taken)
          end = dispatch(message);
      }
      if (end) {
        HideAllForms(MainDocument());
        break;
      }
      UpdateMinimumWindowSize();
      RenderFrame();
      KeepSlidingFormsMoving();
      out_of_memory = false;
    } catch (const std::bad_alloc&) {
      // What the turn was doing (a click's work, a frame) is dropped; the program goes on, and the
      // next turns draw again once memory is back.
      if (!out_of_memory)
        LogWithoutAllocating({"Memory ran out while the window's input was handled or its frame drawn; "
                              "that turn is dropped"});
      out_of_memory = true;
    }
  }
}
