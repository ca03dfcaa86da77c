// The ground of the draw-file tests, headless or GL: a temporary base folder with the save-folder
// name start-up gives, known fonts, a fake voice for the labels, a window of the given size whose
// document root is `root` (a plain control to put forms in), the program's message box, and a
// scene whose open body area has ten slices (standing on slice 4) with view settings. Optionally a
// demo link server on loopback and the program-wide server link connected to it. Everything goes
// back to its start when the world ends; `log` reads what the test thread logged meanwhile. Test
// thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atlasviews/Scene.h"
#include "atlas/DrawMode.h"
#include "atlas/TenSliceArea.h"
#include "core/ProgramGlobals.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/log_tail.h"
#include "linkserver/LinkServer.h"
#include "network/ServerInterface.h"
#include "network/link_wait.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"

// A scene of one open body area (MakeTenSliceArea) with its own view settings.
class DrawScene : public Scene {
 public:
  DrawScene() {
    drawSettings = std::make_shared<CurrentDrawSettings>();
    bodyArea = new BodyArea;
    MakeTenSliceArea(*bodyArea, drawSettings, Views());
  }
  DrawMode& Strokes(int32_t slice) {
    return bodyArea->SliceRecords[static_cast<size_t>(slice)]->FreehandStrokes;
  }
  // A stroke of two points on the slice.
  void Draw(int32_t slice, float x, float y) {
    Strokes(slice).NewPiece();
    Strokes(slice).AddPoint(x, y, drawSettings.get());
    Strokes(slice).AddPoint(x + 5, y + 5, drawSettings.get());
  }
  int32_t PointsOn(int32_t slice) {
    int32_t count = 0;
    for (const auto& piece : Strokes(slice).Pieces()) count += static_cast<int32_t>(piece.size());
    return count;
  }
  void CloseArea() {
    delete bodyArea;
    bodyArea = nullptr;
  }
  CurrentDrawSettings& Settings() { return *drawSettings; }
};

// The demo link server serving `served` (its Files/ and DrawFiles/), keeping uploads in the folder
// `uploads` (none: it refuses them), misbehaving as asked, and the program's server link, read
// from a Viewer.ini in the base folder, connected to it.
class ServedLink {
 public:
  ServedLink(const TempFolder& base, const TempFolder& served, const std::string& uploads = "",
             const linkserver::Misbehaviour& misbehaviour = {}) {
    linkserver::LinkServerOptions options;
    options.folder = served.Path();
    options.uploadsFolder = uploads;
    options.misbehaviour = misbehaviour;
    server_ = std::make_unique<linkserver::LinkServer>(options);
    EXPECT_TRUE(server_->Start());
    base.WriteFile("Viewer/Viewer.ini", "1\nserver\n");
    ServerInterfaceOptions link;
    link.baseFolder = base.Path();
    link.settings = QuickLinkSettings();
    const uint16_t port = server_->Port();
    link.seamsFor = [port](const std::string&) { return LoopbackSeams(port); };
    facade_ = std::make_unique<ServerInterface>(std::move(link));
    facade_->ConnectAll();
    EXPECT_TRUE(WaitUntil([&] { return facade_->IsConnected(); }));
    TheServerInterface() = facade_.get();
  }
  ~ServedLink() {
    TheServerInterface() = nullptr;
    facade_.reset();
  }
  ServedLink(const ServedLink&) = delete;
  ServedLink& operator=(const ServedLink&) = delete;

  ServerInterface& Facade() { return *facade_; }
  linkserver::LinkServer& Server() { return *server_; }

 private:
  std::unique_ptr<linkserver::LinkServer> server_;
  std::unique_ptr<ServerInterface> facade_;
};

class DrawFilesWorld {
 public:
  explicit DrawFilesWorld(int width = 1024, int height = 768)
      : root(nullptr, "Document", 0, 0, width, height), gui_(&root, width, height) {
    savedFolderName_ = TheProgramGlobals().SaveFolderName;
    TheProgramGlobals().SaveFolderName = "SaveFiles";
    TheMessageBox() = new MessageBoxForm(nullptr, "MessageBox", 100, 100, 400, 200);
  }
  ~DrawFilesWorld() {
    delete TheMessageBox();
    TheMessageBox() = nullptr;
    TheProgramGlobals().SaveFolderName = savedFolderName_;
  }
  DrawFilesWorld(const DrawFilesWorld&) = delete;
  DrawFilesWorld& operator=(const DrawFilesWorld&) = delete;

  // The message box's caption and text, "" while it is hidden; hides it again.
  std::string TakeMessage() {
    MessageBoxForm* box = TheMessageBox();
    if (box->IsHidden()) return "";
    box->Hide();
    return box->Text() + ": " + box->MessageLabel()->Text();
  }
  std::string SavedFile(const std::string& name) const {
    return base / ("Viewer/Zodu/SaveFiles/" + name);
  }

  // First: the test thread logs into a file of its own, not into a server client's.
  LogTail log;
  TempFolder base;
  TempFolder served;   // what a link server serves, when a test starts one
  TempFolder uploads;  // where that server keeps what is uploaded to it
  Control root;

 private:
  ScopedBaseFolder inBase_{base.Path()};
  ScopedMonoFonts fonts_;
  ScopedFakeSpeech speech_;
  ScopedGuiState gui_;
  std::string savedFolderName_;

 public:
  DrawScene scene;  // made last: its area sizes itself from the window
};
