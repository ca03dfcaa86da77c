#include "viewer/shell/MainLoop.h"

#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/RenderFrame.h"

namespace {
constexpr int kMessagesPerFrame = 25;

bool ShiftEscapeInFront(const WindowState& state) {
  return state.MainWindow != nullptr && state.MainWindow->HasInputFocus() &&
         state.IsKeyDown(platform::vk::kEscape) && state.IsKeyDown(platform::vk::kShift);
}
}  // namespace

bool IsShiftEscapePress(const platform::WindowMessage& message, const WindowState& state) {
  const bool key_down = message.message == platform::msg::kKeyDown || message.message == platform::msg::kSysKeyDown;
  return key_down && message.wparam == platform::vk::kEscape && state.IsKeyDown(platform::vk::kShift);
}

void RunMainLoop() {
  WindowState& state = Toolkit().Window;
  UpdateMinimumWindowSize();
  // Dispatches one message; true when it was the Shift+Escape press that ends the run.
  const auto dispatch = [&state](const platform::WindowMessage& message) {
    if (message.message == platform::msg::kQuit) return false;
    DispatchWindowMessage(message);
    return IsShiftEscapePress(message, state);
  };
  while (state.Running) {
    bool end = ShiftEscapeInFront(state);
    platform::WindowMessage message;
    if (!end) {
      if (!platform::GetMessage(message)) break;
      end = dispatch(message);
      for (int taken = 0; !end && taken < kMessagesPerFrame && platform::PeekMessage(message); ++taken)
        end = dispatch(message);
    }
    if (end) {
      HideAllForms(MainDocument());
      break;
    }
    UpdateMinimumWindowSize();
    RenderFrame();
  }
}
