// The forms of the document in their fixed order and places, and the agreement step.
#include <memory>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/ColorForm.h"
#include "gui/MessageBoxForm.h"
#include "gui/ProgressBarForm.h"
#include "gui/ToolkitContext.h"
#include "viewer/shell/ConfigForm.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/EULAForm.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/ZorvaneForm.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyForm.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/StructureMenu.h"
#include "atlasviews/ClipPlaneForm.h"
#include "atlasviews/DisplacementForm.h"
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
#include "tools/ScreenshotForm.h"
#include "tools/InfoForm.h"
#include "tools/OpacityForm.h"
#include "tools/SearchForm.h"
#include "volume/TextureViewerForm.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr int kAgreementTextResource = 135;

// Makes the form once: the pointer is set right after construction and never changed.
template <typename FormClass, typename... Arguments>
void Create(FormClass*& slot, Arguments&&... arguments) {
  if (slot != nullptr) return;
  slot = new FormClass(std::forward<Arguments>(arguments)...);  // lives for the whole run
  Log("Create Form: " + slot->Name());
}

// What the master form and its search box reach of the document and the other forms.
void LinkMasterForm(GLDocument* document) {
  TheDocumentForms().search->SetLinks({[document] { return document->caseOpen; },
                                       [document](int answer) { document->OnHomeAnswer(answer); },
                                       [document](int answer) { document->OnQuitAnswer(answer); },
                                       []() -> Form* { return TheDocumentForms().zorvane; },
                                       []() -> Form* { return TheDocumentForms().config; },
                                       [] { return TheDocumentForms().logic; }});
}

// Forms 6 to 29, after the agreement was accepted. W, H: the window; F: the default line height.
void CreateCaseForms(GLDocument* document) {
  DocumentForms& forms = TheDocumentForms();
  const int32_t w = Toolkit().Window.Width;
  const int32_t h = Toolkit().Window.Height;
  Create(forms.lighting, document, "LightingForm", 350, 350, 400, 100, true);
  Create(forms.overlayImport, document, "OverlayImportForm", 200, 200, 300, 300, true);
  forms.overlayImport->SetOverlay(&document->overlay);
  Create(forms.windowing, document, "WindowForm", 150, 150, 600, 200, true);
  Create(forms.search, document, "SearchForm", 0, 0, w, 20);
  forms.search->Control::Hide();
  LinkMasterForm(document);
  const int32_t master_height = forms.search->GetHeight();
  const int32_t master_bottom = forms.search->Bottom();
  Create(forms.logic, document, "LogicForm", 75, 75, 600, 600, true);
  Create(forms.key, document, "KeyForm", h - 200, 0, 640, 350);
  const int32_t side = h - master_height - 50;
  Create(forms.keyAlign, document, "KeyAlignForm", master_height + 10, (w - side) / 2, side, side, true);
  forms.keyAlign->SetRegistrationRun([](VolumeTexture& set, int32_t fixed, int32_t moving) {
    set.RunRegistration(fixed, moving);
  });
  forms.keyAlign->disableVolumeRendering = [document] {
    if (Scene* scene = document->SceneOrNull()) scene->Views().volumeRendering = false;
  };
  forms.key->SetLinks({[document] { return document->GlobalRiskUID != -1; }, forms.keyAlign});
  Create(forms.textureViewer, document, "TextureViewerForm", 120, 120, 240, 240, true);
  // Its close box is the way back to the case that was open before going home.
  Create(forms.bodyAreaSelection, document, "BodyAreaSelectionForm", (h - 200) / 2, (w - 500) / 2, 500, 200, true);
  forms.bodyAreaSelection->SetLinks({IsBodyAreaAvailable,
                                     [document](int32_t start, int32_t area, int32_t female, int32_t target,
                                                int32_t orientation) {
                                       document->GoTumorSelected(start, area, female, target, orientation);
                                     },
                                     [document] { document->ReopenPreviousCase(); }});
  forms.bodyAreaSelection->SetTop((h - forms.bodyAreaSelection->GetHeight()) / 2);
  forms.bodyAreaSelection->SetLeft((w - forms.bodyAreaSelection->GetWidth()) / 2);
  Create(forms.zorvane, document, "ZorvaneForm", master_bottom, 445, 480, 90, false);
  Create(forms.loadFile, document, "LoadFileForm", master_bottom, w / 3, w / 2, h - 60, false);
  Create(forms.drawTools, document, "DrawToolsForm", 100, 10, 350, 0, true);
  forms.drawTools->SetFileChooser(forms.loadFile);
  Create(forms.matrix, document, "MatrixForm", h / 2, w / 2, 0, 0, false);
  Create(forms.screenshot, document, "ScreenShotForm", 400, 400, 50, 50, false);
  forms.screenshot->SetRenderNow(
      [document](const std::function<void()>& beforeSwap) { document->RenderFrameNow(beforeSwap); });
  Create(forms.clipPlane, document, "ClipPlaneForm", forms.windowing->Bottom() + 10, 10, 500, 100, true);
  forms.windowing->SetClipPlaneForm(forms.clipPlane);
  Create(forms.areaOfInterest, document, "AreaOfInterestForm", master_height, 0, w, 25);
  const int32_t below_area = forms.areaOfInterest->Bottom();
  Create(forms.diagnostic, document, "DiagnosticForm", below_area, 0, 350, h - below_area, true);
  Create(forms.html, document, "HTMLForm", below_area, forms.diagnostic->GetWidth() / 2, 350, h - below_area, true);
  // The document keeps these two inside the window (GLDocument::Layout).
  forms.diagnostic->SetKeptInsideWindow(true);
  forms.html->SetKeptInsideWindow(true);
  Create(forms.info, document, "InfoForm", below_area, w - 350, 350, h - below_area);
  Create(forms.areaOfInterestPreview, document, "AreaOfInterestPreviewForm", below_area, 0, 128, h - below_area);
  forms.areaOfInterestPreview->Control::Show();
  Create(forms.opacity, document, "OpacityForm", h - 215, w - forms.info->GetWidth() - 400, 400, 200);
  forms.opacity->SetTop(h - forms.opacity->GetHeight());
  Create(forms.displacement, document, "DisplacementForm", master_bottom + h / 2, 0, 400, 100, true);
  Create(forms.segment, document, "SegmentForm", master_bottom + 20, 0, 400, h - master_bottom - 50);
  forms.segment->Control::Hide();
  Create(forms.bodyAreaTexture, document, "BodyAreaTextureForm", below_area + 10, 0, 512, 512, true);
  forms.opacity->SetPartners({forms.areaOfInterest, forms.areaOfInterestPreview, forms.drawTools,
                              forms.displacement, forms.bodyAreaTexture, forms.keyAlign, forms.lighting});

  forms.drawTools->SetTop(forms.search->Bottom() + 10);
  forms.bodyAreaSelection->Control::Hide();
  forms.search->Control::Show();
}
}  // namespace

void GLDocument::CreateForms() {
  DocumentForms& forms = TheDocumentForms();
  const int32_t w = Toolkit().Window.Width;
  const int32_t h = Toolkit().Window.Height;
  const int32_t line = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  if (!forms.progressBar) {
    forms.progressBar = std::make_shared<ProgressBarForm>(this, "ProgressBarForm", h / 2 - line / 2, w / 2 - (w / 4) / 2);
    Log("Create Form: ProgressBarForm");
  }
  Create(TheColorForm(), this, "ColorForm", 250, 250, 350, 250);
  Create(TheMessageBox(), this, "MessageBox", h / 4, w / 4, w / 2, h / 2);
  Create(forms.config, this, "ConfigForm", 150, 150, 100, 100);
  ShowAgreement();
}

void GLDocument::ShowAgreement() {
  if (MainDocument() == nullptr) return;
  DocumentForms& forms = TheDocumentForms();
  const int32_t w = Toolkit().Window.Width;
  const int32_t h = Toolkit().Window.Height;
  Create(forms.eula, this, "EULAForm", h / 4, w / 4, w / 2, h / 2);
  const std::string text = RemoveAll(LoadTextResource(kAgreementTextResource), "\r");
  forms.eula->ShowAgreement([this](MessageBoxResult result) { OnAgreementAnswer(static_cast<int>(result)); }, text);
}

namespace {
// The margins the docked forms are laid out with.
constexpr int32_t kSceneFormMargin = 7;
}  // namespace

void GLDocument::OnAgreementAnswer(int result) {
  if (result == static_cast<int>(MessageBoxResult::Decline)) {
    Log("User declined the terms of the agreement");
    Toolkit().Window.Running = false;
    return;
  }
  // Only Accept accepts: any other answer leaves the run where it is.
  if (result != static_cast<int>(MessageBoxResult::Accept)) return;
  Log("User accepted the terms of the agreement");
  if (MainDocument() == nullptr) return;
  if (!scene_) {
    Log("Make Dazo");
    scene_ = std::make_unique<Scene>();  // not a child of the document: it runs its passes itself
    scene_->SetActions(&actions_);
    CreateCaseForms(this);
    HandSceneToForms();
  }
  GoBodyAreaOnly("Male", "5");
  lastCase.savedScene = OpenSavedScene(5);
  // Not before: the agreement covers the screen until now. Never blocks; said only once.
  if (!receiverFailure.empty()) {
    ShowMessageBox(receiverFailure, "DICOM Receiver");
    receiverFailure.clear();
  }
}

bool GLDocument::OpenSavedScene(int32_t body_area) {
  // A saved scene of the area (the demo data has one) shows its structures from the first frame,
  // cut by the clip plane it may hold.
  const std::string scene = BaseFolder() + "/Viewer/Zodu/Dazo" + IntToString(body_area) + ".xml";
  if (!scene_ || !FileExists(scene) || !scene_->LoadSceneFile(scene)) return false;
  if (ClipPlaneForm* clip = TheDocumentForms().clipPlane) clip->LoadFromSceneFile(scene);
  Layout(kSceneFormMargin, kSceneFormMargin);
  return true;
}

void GLDocument::ReplaceScene(std::unique_ptr<Scene> scene) {
  // The old scene lives until the forms hold the new one: they may still read it on the way (the
  // clip-plane rows take their state from its records).
  const std::unique_ptr<Scene> old = std::move(scene_);
  scene_ = std::move(scene);
  if (scene_) scene_->SetActions(&actions_);
  HandSceneToForms();
}

void GLDocument::HandSceneToForms() {
  DocumentForms& forms = TheDocumentForms();
  Scene* scene = scene_.get();
  auto hand = [scene](auto* form) {
    if (form != nullptr) form->SetScene(scene);
  };
  hand(forms.lighting);
  hand(forms.windowing);
  hand(forms.search);
  hand(forms.logic);
  hand(forms.bodyAreaSelection);
  hand(forms.key);
  hand(forms.keyAlign);
  hand(forms.drawTools);
  hand(forms.screenshot);
  hand(forms.clipPlane);
  hand(forms.areaOfInterest);
  hand(forms.areaOfInterestPreview);
  hand(forms.diagnostic);
  hand(forms.html);
  hand(forms.info);
  hand(forms.opacity);
  hand(forms.displacement);
  hand(forms.segment);
  hand(forms.bodyAreaTexture);
  // The structure menu's items act on the scene too.
  SetStructureMenuScene(scene);
}
