// A document root for one test, as start-up makes it: a temporary base folder (the receiver's
// Scratch folder goes there), a known default font, a fake voice for the labels, a window of the
// given size with the document as the main document and DocumentRoot, and a log to read. On the way out
// every form, the scene and the program-wide case state go back to their start.
// Also the fakes that stand in the scene: FakeScene opens a FakeBodyArea when asked to load one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "atlasgen/AtlasWriter.h"
#include "gui/ColorForm.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/ProgressBarForm.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "viewer/shell/ConfigForm.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/EULAForm.h"
#include "core/ProgramOptions.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "atlasviews/ClipPlaneForm.h"
#include "atlasviews/Scene.h"
#include "atlasviews/DisplacementForm.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyForm.h"
#include "viewer/shell/ZorvaneForm.h"
#include "atlasviews/SegmentForm.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/AreaOfInterestPreviewForm.h"
#include "atlasviews/WindowingForm.h"
#include "tools/BodyAreaSelectionForm.h"
#include "tools/DiagnosticForm.h"
#include "tools/LogicForm.h"
#include "tools/DrawToolsForm.h"
#include "tools/HTMLForm.h"
#include "tools/LoadFileForm.h"
#include "tools/OverlayImportForm.h"
#include "tools/BodyAreaTextureForm.h"
#include "tools/LightingForm.h"
#include "tools/MatrixForm.h"
#include "tools/OpacityForm.h"
#include "tools/ScreenshotForm.h"
#include "tools/InfoForm.h"
#include "tools/SearchForm.h"
#include "atlas/TumorList.h"
#include "volume/TextureViewerForm.h"

// Every form of the record, in the order the document makes them (the progress form aside).
inline std::vector<Control*> RecordedForms(const DocumentForms& f) {
  return {TheColorForm(), TheMessageBox(), f.config, f.eula, f.lighting, f.overlayImport, f.windowing, f.search,
          f.logic, f.key, f.keyAlign, f.textureViewer, f.bodyAreaSelection, f.zorvane, f.loadFile, f.drawTools,
          f.matrix, f.screenshot, f.clipPlane, f.areaOfInterest, f.diagnostic, f.html, f.info,
          f.areaOfInterestPreview, f.opacity, f.displacement, f.segment, f.bodyAreaTexture};
}

// A body area with slices first..last that records where the case flows moved it.
class FakeBodyArea : public BodyArea {
 public:
  FakeBodyArea(int32_t number, int32_t first, int32_t last) : first_(first), last_(last) {
    Number = number;
    ScaleX = 400;
    ScaleY = 300;
  }
  int32_t FirstSliceNumber() override { return first_; }
  int32_t LastSliceNumber() override { return last_; }
  void GoToSlice(int32_t slice) override { moves.push_back("slice " + std::to_string(slice)); }
  void FindSlice(int32_t uid) override { moves.push_back("find " + std::to_string(uid)); }
  int32_t SliceUp() override { moves.push_back("up"); return 0; }
  int32_t SliceDown() override { moves.push_back("down"); return 0; }
  SliceRecord* CurrentSliceRecord() override { return &slice; }

  struct CountingSlice : SliceRecord {
    void NewDrawMode() override { ++newDrawModes; }
    int newDrawModes = 0;
  } slice;
  std::vector<std::string> moves;

 private:
  int32_t first_, last_;
};

// The scene: loading area n opens a FakeBodyArea n with view settings; it writes down what it was
// asked to draw, update and handle.
class FakeScene : public Scene {
 public:
  void LoadBodyArea(int32_t number) override {
    calls.push_back("load " + std::to_string(number));
    if (bodyArea != nullptr && bodyArea->Number == number) return;
    delete bodyArea;
    bodyArea = new FakeBodyArea(number, 10, 30);
    drawSettings = std::make_shared<CurrentDrawSettings>();
    bodyArea->SetSettings(drawSettings);
  }
  void ChangeBodyArea(int32_t number) override {
    calls.push_back("change " + std::to_string(number));
    if (number <= 0) {
      delete bodyArea;
      bodyArea = nullptr;
    }
  }
  // Opens an area without the flows (for the passes and the mouse).
  void Open(int32_t number) { LoadBodyArea(number); calls.clear(); }

  void OnUpdate() override { trace->push_back("scene update"); }
  void OnDraw() override { trace->push_back("scene"); }
  void OnMouseMove(MouseEventArgs& e) override { Handle("move", e); }
  void OnLeftClick(MouseEventArgs& e) override { Handle("left-click", e); }
  void OnRightClick(MouseEventArgs& e) override { Handle("right-click", e); }
  void OnLeftDrag(MouseEventArgs& e) override { Handle("left-drag", e); }
  void OnRightDrag(MouseEventArgs& e) override { Handle("right-drag", e); }
  void OnMouseWheel(MouseEventArgs& e) override { Handle("wheel", e); }

  FakeBodyArea* Area() const { return static_cast<FakeBodyArea*>(bodyArea); }
  std::shared_ptr<CurrentDrawSettings> Settings() const { return drawSettings; }

  std::vector<std::string> calls;
  std::vector<std::string> ownTrace;
  std::vector<std::string>* trace = &ownTrace;
  std::vector<std::string> mouse;
  bool handles = false;  // marks the events it gets handled

 private:
  void Handle(const char* what, MouseEventArgs& e) {
    mouse.push_back(what);
    if (handles) e.handled = true;
  }
};

class DocumentFixture : public testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  // The receiver listens on dicom_port; by default on any free port, so that only a test that
  // asks for a port that cannot be had sees the receiver's failure.
  explicit DocumentFixture(int width = kWidth, int height = kHeight, int32_t dicom_port = 0)
      : gui_(nullptr, width, height) {
    saved_dicom_port_ = TheProgramOptions().DicomPort;
    TheProgramOptions().DicomPort = dicom_port;
    document = std::make_unique<GLDocument>();
    saved_main_ = MainDocument();
    SetMainDocument(document.get());
    Toolkit().Window.DocumentRoot = document.get();
    Toolkit().Window.Running = true;
  }
  ~DocumentFixture() override {
    DocumentForms& forms = TheDocumentForms();
    for (Control* form : RecordedForms(forms)) delete form;
    forms = DocumentForms{};
    TheMessageBox() = nullptr;
    TheColorForm() = nullptr;
    document.reset();
    SetMainDocument(saved_main_);
    TheProgramOptions().DicomPort = saved_dicom_port_;
    Toolkit().Window.Running = true;
    ObjectStateRegistry::Reset();
    TheTumorList().clear();
    TumorListIndex() = 0;
  }

  // The forms of start-up, then Accept pressed on the agreement.
  // Accept opens body area 5, so the base folder holds a small atlas of it: an area that cannot be
  // loaded is told on the message box, which the tests of the forms do not expect.
  void StartAndAccept() {
    const atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
    atlasgen::WriteBodyArea(base.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6), {{10, 20, 30}});
    document->CreateForms();
    TheDocumentForms().eula->AcceptButton()->Click();
  }
  // Puts a fake scene in place of the one the document made (or as the first one).
  FakeScene& InstallScene() {
    auto scene = std::make_unique<FakeScene>();
    FakeScene& installed = *scene;
    document->ReplaceScene(std::move(scene));
    return installed;
  }
  // The lines the test's thread logged since the fixture began, without time and indentation.
  std::vector<std::string> LoggedMessages() const {
    std::vector<std::string> messages;
    std::istringstream in(log_.Text());
    for (std::string line; std::getline(in, line);) {
      const std::size_t start = line.find_first_not_of(' ', 19);
      messages.push_back(start == std::string::npos ? "" : line.substr(start));
    }
    return messages;
  }
  bool Logged(const std::string& message) const {
    for (const std::string& line : LoggedMessages())
      if (line == message) return true;
    return false;
  }

  TempFolder base;

 private:
  ScopedBaseFolder in_base_{base.Path()};
  ScopedMonoFonts fonts_;
  ScopedFakeSpeech speech_;
  LogTail log_;
  ScopedGuiState gui_;
  GLDocument* saved_main_ = nullptr;
  int32_t saved_dicom_port_ = 0;

 protected:
  std::unique_ptr<GLDocument> document;
};
