#include "viewer/shell/InitializeApplication.h"

#include <memory>
#include <new>

#include "core/HostInfo.h"
#include "core/Log.h"
#include "gui/BusyScreen.h"
#include "gui/SharedFonts.h"
#include "gui/ToolkitContext.h"
#include "platform/MessageQueue.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainLoop.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/StartupMessage.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/GraphicsErrorReport.h"
#include "volume/ShaderManager.h"
#include "network/ServerInterface.h"

bool ResetShaderList() {
  TheShaderList() = std::make_shared<ShaderManager>();
  const bool read = TheShaderList()->LoadProgramDefinitions();
  return ShaderManager::CompileAll(TheShaderList()) && read;
}

bool InitializeApplication() {
  ClearAndSwap();
  if (!SetUpFonts(ShowStartupMessage)) return false;
  SetGraphicsErrorBoxesShown(true);  // a user is there to read them
  InstallVolumeGraphics(&TheGLVolumeGraphics());
  ResetShaderList();

  TheServerInterface() = new (std::nothrow) ServerInterface;
  if (TheServerInterface() == nullptr) {
    Log("WTF is wrong with our ClientServerInterface?");
    return false;
  }
  Log("Zorvane Interface Initialized");
  if (TheServerInterface()->ClientCount() > 0) TheServerInterface()->ConnectAll();
  Log("Local Information: " + HostName() + " (" + LocalAddressesText() + ") ");

  // Long loads let waiting messages through to the window procedure while the busy screen is up;
  // a close or a Shift+Escape press among them stops a load that can stop, and ends the run once
  // the load returns.
  GetLoadingScreen().SetMessagePump({platform::PeekMessage, DispatchNotingShiftEscape, RunIsEnding});

  Log("Make Document");
  GLDocument* document = new (std::nothrow) GLDocument;  // lives until the process ends
  if (document == nullptr) return false;
  SetMainDocument(document);
  Toolkit().Window.DocumentRoot = document;
  Log("GLDocument Created");
  document->CreateForms();
  return true;
}
