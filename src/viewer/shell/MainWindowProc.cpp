/*
 * Turns the main window's messages into toolkit input, slice steps, layout and frames. A key
 * message passes through two switches: the first refreshes the key tables, the second delivers the
 * key, so the handlers and the frame that follows see the state that belongs to the message. The
 * minimum window size is also worked out here and passed on only when it changes.
 */
#include "viewer/shell/MainWindowProc.h"

#include <algorithm>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/BusyScreen.h"
#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/RenderFrame.h"
#include "viewer/shell/ResizeWindowState.h"
#include "atlasviews/Scene.h"
#include "network/ServerInterface.h"

namespace {
using namespace platform;

// The 0 is the procedure's result, whether or not a frame was drawn.
int64_t FrameAfterMessage() {
  if (!GetLoadingScreen().IsUp()) RenderFrame();
  return 0;
}

// Draws nothing itself: a flipped caret shows in the frame the main loop draws at the end of its
// turn. The slide timer has no branch because that frame is all it is for.
void OnTimer(int id, WindowState& state) {
  ServerInterface* server = TheServerInterface();
  if (id == shell_timers::kKeepAlive) {
    if (server != nullptr) server->KeepAliveAll();
  } else if (id == shell_timers::kCaretBlink) {
    state.CaretVisible = !state.CaretVisible;
  } else if (id == shell_timers::kUpdate) {
    // A tick that comes while an update is still running is dropped, not queued.
    if (server != nullptr && !server->IsUpdateRunning()) server->PerformUpdate();
  }
}
}  // namespace

void StepSliceKeys(const WindowState& state) {
  // A body area that is still loading is not stepped through.
  if (GetLoadingScreen().IsUp()) return;
  const GLDocument* document = MainDocument();
  const Scene* dazo = document != nullptr ? document->SceneOrNull() : nullptr;
  BodyArea* area = dazo != nullptr ? dazo->CurrentBodyArea() : nullptr;
  if (area == nullptr) return;
  // The key table decides, not the message's own key: another key pressed while Up is held steps
  // again. With Up and Down both held, the slice goes up and then down.
  if (state.IsKeyDown(vk::kPrior) || state.IsKeyDown(vk::kUp)) Log("Slice Up (Slice=" + IntToString(area->SliceUp()) + ")");
  if (state.IsKeyDown(vk::kNext) || state.IsKeyDown(vk::kDown))
    Log("Slice Down (Slice=" + IntToString(area->SliceDown()) + ")");
}

int64_t MainWindowProc(const WindowMessage& message) {
  WindowState& state = Toolkit().Window;
  switch (message.message) {
    case msg::kKeyDown:
    case msg::kKeyUp:
    case msg::kChar:
    case msg::kSysKeyDown:
    case msg::kSysKeyUp:
      // The swap comes before the refill of KeyState, and releases pass here too; without them a
      // key would still count as held.
      state.SwapKeyTables();
      GetKeyboardState(state.KeyState);
      break;
    default:
      break;
  }

  switch (message.message) {
    case msg::kMouseMove:
    case msg::kLButtonDown:
    case msg::kLButtonUp:
    case msg::kLButtonDblClk:
    case msg::kRButtonDown:
    case msg::kRButtonUp:
    case msg::kMouseWheel:
      HandleMouseMessage(message);
      return FrameAfterMessage();
    case msg::kKeyDown:
    case msg::kSysKeyDown:
      DeliverKeyMessage(message);
      StepSliceKeys(state);
      return FrameAfterMessage();
    case msg::kChar:
      DeliverKeyMessage(message);
      return FrameAfterMessage();
    case msg::kSize:
      // Laid out at the size it has, even below the minimum: the forms get their sizes back once
      // the window is given its minimum again.
      if (message.wparam == 0 && state.MainWindow != nullptr)
        state.MainWindow->KeepMinimumSize(PointX(message.lparam) & 0xFFFF, PointY(message.lparam) & 0xFFFF);
      // The mask keeps the low 16 bits as an unsigned size: a coordinate read as -25536 becomes
      // 40000.
      ResizeWindowState(PointX(message.lparam) & 0xFFFF, PointY(message.lparam) & 0xFFFF);
      // During a load the root is suspended; the busy screen lays it out when the load ends.
      if (state.DocumentRoot != nullptr) state.DocumentRoot->Relayout();
      else GetLoadingScreen().NoteSizeChange();
      return FrameAfterMessage();
    case msg::kClose:
    case msg::kDestroy:
    case msg::kEndSession:
      // Cleared before the last frame, so RunIsEnding is already true while it is drawn.
      state.Running = false;
      FrameAfterMessage();
      PostQuitMessage(0);
      return 0;
    case msg::kTimer:
      OnTimer(static_cast<int>(message.wparam), state);
      return 0;
    default:
      // Key releases, creation, quit and everything the default handling would take: nothing.
      return 0;
  }
}

MinimumSize MinimumWindowSize(bool document_exists, int area_of_interest_row_width) {
  if (!document_exists || area_of_interest_row_width < 0) return {910, 512};
  // A row of 900 gives 940; a row of 800 would give 840, so 912 holds. The row decides above 872.
  return {std::max(912, area_of_interest_row_width + 40), 512};
}

void UpdateMinimumWindowSize() {
  // Starts at 0 by 0, which no wanted size equals, so the first call that finds a window always
  // sets one.
  static MinimumSize applied{0, 0};
  const WindowState& state = Toolkit().Window;
  if (state.MainWindow == nullptr) return;
  const GLDocument* document = MainDocument();
  const MinimumSize wanted =
      MinimumWindowSize(document != nullptr, document != nullptr ? document->AreaOfInterestRowMinimumWidth() : -1);
  if (wanted.width == applied.width && wanted.height == applied.height) return;
  state.MainWindow->SetMinimumSize(wanted.width, wanted.height);
  applied = wanted;
}
