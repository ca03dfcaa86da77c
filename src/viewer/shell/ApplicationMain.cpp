#include "viewer/shell/ApplicationMain.h"

#include <GL/glew.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "atlasviews/Scene.h"
#include "atlasviews/ToolkitAtlasServices.h"
#include "core/BackgroundWork.h"
#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "core/HostInfo.h"
#include "core/LeftTemporaries.h"
#include "core/Log.h"
#include "core/ProgramGlobals.h"
#include "core/StringHelpers.h"
#include "gui/ToolkitContext.h"
#include "platform/DisplayProblem.h"
#include "platform/FileSystem.h"
#include "platform/GLWindow.h"
#include "platform/LostWindow.h"
#include "platform/Timers.h"
#include "viewer/shell/ConfigFile.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/InitializeApplication.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainLoop.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/OpenGLRequirement.h"
#include "viewer/shell/StartupMessage.h"
#include "network/ServerInterface.h"

namespace {
constexpr int kNoWindowExitCode = 1;
constexpr int kEndedExitCode = 0;  // Quit, the window closed, the agreement declined
constexpr int kColorBits = 32;

std::atomic<bool> g_main_loop_running{false};  // read by the ending without the display

void DrainGLErrors() {
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    Log(FormatString("%s(%d) :  %u", __FILE__, __LINE__, error));
}

// Without the display (the X connection broken) the steps that need the window and GL are left
// out, and so is the wait for background work: a worker on the window's context may be stuck in
// the broken connection.
void ShutDown(bool display_usable) {
  // A registration worker holds the scan and a context on the window.
  if (display_usable) WaitForBackgroundWork();
  WindowState& state = Toolkit().Window;
  if (MainDocument() != nullptr) MainDocument()->DeleteReceiverStorage();
  if (display_usable) {
    // Off the GUI thread (a broken display) the scene may be in use: then it is left alone.
    if (MainDocument() != nullptr)
      if (Scene* scene = MainDocument()->SceneOrNull()) scene->SaveUnsavedAlignment();
    ClearAndSwap();
    if (state.RenderContext != nullptr && state.MainWindow->MakeCurrent(nullptr, nullptr)) {
      platform::DeleteGLContext(state.RenderContext);
      state.RenderContext = nullptr;
    }
  }
  delete TheServerInterface();
  TheServerInterface() = nullptr;
  platform::KillTimer(shell_timers::kKeepAlive);
  platform::KillTimer(shell_timers::kUpdate);
  platform::KillTimer(shell_timers::kCaretBlink);
  platform::KillTimer(shell_timers::kSlideFrame);
  if (display_usable) KillGLWindow();
  Log("Goodbye. LogOffQuit=0");
}

// The X connection broken (the display server gone, the program's client killed): the run ends
// as on Quit, inside Xlib's handler, on whichever thread met the break.
int EndWithoutDisplay() {
  if (g_main_loop_running) LogEnd("MAIN LOOP");
  ShutDown(false);
  return kEndedExitCode;
}
}  // namespace

void CreateSaveDirectory() {
  Log("Current User: " + GetLocalUserName());
  TheProgramGlobals().SaveFolderName = "SaveFiles";
  Log("Save Directory: " + TheProgramGlobals().SaveFolderName);
  Log("Creating User Directory");
  const std::string folder = "Viewer/Zodu/" + TheProgramGlobals().SaveFolderName;
  if (platform::MakeFolder(folder))
    Log("Created User Directory");
  else
    LOG_FAILURE("CreateSaveDirectory", "Unable to create " + folder);  // start-up goes on; saving will fail
}

bool LoadProgramSettings() {
  ReadConfigFile(BaseFolder());
  const WindowState& state = Toolkit().Window;
  if (state.Width == 0 || state.Height == 0) return false;
  Log(FormatString("Program Start (Width=%d, Height=%d)", state.Width, state.Height));
  return true;
}

int ApplicationMain() {
  WindowState& state = Toolkit().Window;
  CreateSaveDirectory();
  RemoveTemporariesOfStoppedRuns(BaseFolder(), TheProgramGlobals().SaveFolderName);
  if (!LoadProgramSettings()) {
    ShowStartupMessage("Unable to load configuration information", "Error");
    return 0;
  }

  LogBegin("CreateGLWindow");
  std::string why;
  if (!GL::CreateGLWindow("Tarvello Vexa", state.Width, state.Height, kColorBits, MainWindowProc, &why)) {
    LOG_FAILURE("Application", "CreateGLWindow Failed");
    const std::string said = "Tarvello Vexa cannot open its window: " + platform::DisplayProblem(kColorBits, why) + ".";
    Log(said);
    std::fwrite((said + "\n").data(), 1, said.size() + 1, stderr);
    return kNoWindowExitCode;
  }
  LogEnd("CreateGLWindow");
  ReportGLCapabilities();
  if (!DriverMeetsOpenGLRequirement()) {  // said in one sentence
    ShutDown(true);
    return kNoWindowExitCode;
  }

  platform::SetTimer(shell_timers::kKeepAlive, 15000);
  platform::SetTimer(shell_timers::kUpdate, platform::UpdateTimerMilliseconds());
  platform::SetTimer(shell_timers::kCaretBlink, platform::CaretBlinkMilliseconds());
  // Passive side-by-side stereo has already halved Width: ResizeWindowState does it for every size.
  Encryptor::ResetKeystream();
  // The atlas's data reaches the window, the busy screen and GL through these while the document
  // lives; the quiet ones are back before this frame ends.
  ToolkitAtlasServices atlas_services;
  InstallAtlasServices(&atlas_services);
  if (InitializeApplication()) {
    state.MainWindow->BringToFront();
    DrainGLErrors();
    platform::EndWhenDisplayLost(&EndWithoutDisplay);
    LogBegin("MAIN LOOP");
    g_main_loop_running = true;
    RunMainLoop();
    g_main_loop_running = false;
    LogEnd("MAIN LOOP");
    ShutDown(true);
  }
  InstallAtlasServices(nullptr);
  return kEndedExitCode;
}
