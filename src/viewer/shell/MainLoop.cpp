#include "viewer/shell/MainLoop.h"

#include "gui/WindowState.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/GLDocument.h"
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

void RunMainLoop() {
  WindowState& state = TheWindowState();
  UpdateMinimumWindowSize();
  while (state.Running) {
    if (ShiftEscapeInFront(state)) {
      HideAllForms(state.MainDocument);
      break;
    }
    platform::WindowMessage message;
    if (!platform::GetMessage(message)) break;
    if (message.message != platform::msg::kQuit) DispatchWindowMessage(message);
    for (int taken = 0; taken < kMessagesPerFrame && platform::PeekMessage(message); ++taken)
      if (message.message != platform::msg::kQuit) DispatchWindowMessage(message);
    UpdateMinimumWindowSize();
    RenderFrame();
  }
}
