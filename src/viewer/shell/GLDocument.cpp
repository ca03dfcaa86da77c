#include "viewer/shell/GLDocument.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "atlas/BezierObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureMenu.h"
#include "core/FileHelpers.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "core/ShellOpenLink.h"
#include "dicom/DeleteDirectoryTree.h"
#include "dicom/StoreSCP.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/GLTaskQueue.h"
#include "gui/GLTexture.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "gui/Tooltip.h"
#include "platform/Clock.h"
#include "platform/CurrentGLContext.h"
#include "platform/GLWindow.h"
#include "viewer/shell/DocumentForms.h"
#include "tools/BodyAreaSelectionForm.h"
#include "tools/CaptureScreenshot.h"
#include "atlasviews/ClipPlaneForm.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyForm.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/AreaOfInterestPreviewForm.h"
#include "viewer/shell/MainDocument.h"
#include "atlasviews/WindowingForm.h"
#include "tools/DiagnosticForm.h"
#include "tools/HTMLForm.h"
#include "tools/OverlayImportForm.h"
#include "tools/InfoForm.h"
#include "tools/SearchForm.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"

namespace {
// The margins every docked form is laid out with.
constexpr int32_t kFormMargin = 7;
// Everything glPushAttrib can save.
constexpr unsigned kAllAttributes = 0xFFFFF;

int32_t DefaultLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

// The scene, only while it has a body area open.
Scene* SceneWithBodyArea(Scene* dazo) {
  return dazo != nullptr && dazo->CurrentBodyArea() != nullptr ? dazo : nullptr;
}

// The part of the window the docked forms leave the open body area's views: right of the area
// preview form, below the area-of-interest form and left of the info panel while it shows.
ViewRect ViewRoom(int32_t window_width, int32_t window_height) {
  const DocumentForms& forms = TheDocumentForms();
  const int32_t free_left = forms.areaOfInterestPreview != nullptr ? forms.areaOfInterestPreview->Right() : 0;
  const int32_t free_top =
      (forms.areaOfInterest != nullptr ? forms.areaOfInterest->Bottom() : 0) + DefaultLineHeight();
  int32_t free_right = window_width;
  if (forms.info != nullptr && !forms.info->IsHidden())
    free_right = std::clamp(forms.info->GetLeft(), free_left, window_width);
  return {free_left, free_top, free_right - free_left, window_height - free_top};
}

// Gives the open body area's views the room the docked forms leave them, and drops unfinished
// strokes of the current slice.
void FitTwoDimensionalView(Scene* scene, int32_t window_width, int32_t window_height) {
  Scene* dazo = SceneWithBodyArea(scene);
  if (dazo == nullptr) return;
  BodyArea* area = dazo->CurrentBodyArea();
  dazo->LayOutViews(ViewRoom(window_width, window_height));
  if (SliceRecord* slice = area->CurrentSliceRecord())
    if (!slice->HasDrawnElement()) slice->NewDrawMode();
}

// Text with something to see: not empty and not only blanks.
bool HasVisibleText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

// Keeps a form that may be left open inside a window that got smaller: moved left and up as far
// as it must (up no higher than the room under the bars, or its own top if that is higher), then
// laid out, which shortens it to the room left below its top, or gives it its own height back as
// far as the room allows once the window has grown again (it is kept inside the window).
void KeepInsideWindow(Form* form, int32_t window_width, int32_t window_height, int32_t room_top) {
  if (form == nullptr) return;
  form->SetLeft(std::max(0, std::min(form->GetLeft(), window_width - form->GetWidth())));
  const int32_t highest = std::min(form->GetTop(), room_top);
  form->SetTop(std::max(highest, std::min(form->GetTop(), window_height - form->GetHeight())));
  form->Layout(kFormMargin, kFormMargin);
}

// How much of a received file's values the import reads; longer ones stay in the file until used.
constexpr uint32_t kReceivedReadLength = 16;

// What the user is told about a receiver that cannot listen: images sent now do not arrive.
std::string ReceiverFailureText(int32_t port) {
  return "The DICOM receiver cannot listen on port " + IntToString(port) +
         " (in use by another program, or below 1024 without the privilege to open it). Images sent "
         "to this computer will not be received. Start the program with --dicom-port and a free port "
         "to receive them.";
}

// What the user is told about a receiver that listens but cannot store: images sent now are refused.
std::string StorageFailureText(const std::string& problem) {
  return "The DICOM receiver " + problem + ". Images sent to this computer are refused until it can store them: "
         "let the program write in its folder, or make room on its disk.";
}
}  // namespace

GLDocument::GLDocument()
    : Control(nullptr, "Doc", 0, 0, Toolkit().Window.Width, Toolkit().Window.Height),
      receivedFiles(std::make_shared<DicomDirectory>()),
      receiver(std::make_shared<StoreSCP>()) {
  // The shared structure menu, opened through the scene's actions.
  BuildStructureContextMenu();
  receiver->SetStorageDirectory(BaseFolder() + "/Scratch/");
  // Received objects are kept for the whole run: each image holds what orders it, and its dataset
  // only once used; values longer than 16 bytes (the pixel data) stay in the file even then.
  receivedFiles->SetRereadLength(kReceivedReadLength);
  // Connected before the receiver starts, so that no file that arrives at start-up is stored but
  // never imported. The receiver dies with the document, and its connections with it.
  receiver->FileReceived.connect(
      [this](std::shared_ptr<StoreSCP> from, std::string path) { ImportReceivedFile(std::move(from), path); });
  receiver->ApplyProgramSettings();
  const int32_t port = TheProgramOptions().DicomPort;
  if (!receiver->SetPort(port) || !receiver->Start())
    receiverFailure = ReceiverFailureText(port);
  else if (!receiver->GetStorageProblem().empty())
    receiverFailure = StorageFailureText(receiver->GetStorageProblem());
}

GLDocument::~GLDocument() {
  receiver.reset();
  receivedFiles.reset();
  // Nothing after the document may reach its scene through the menu.
  SetStructureMenuScene(nullptr);
}

// ---- Passes ---------------------------------------------------------------------------------------

void GLDocument::Update() {
  if (Toolkit().Window.DocumentRoot == nullptr) return;
  if (scene_) scene_->OnUpdate();
  OnUpdate();
  ScopedLock hold(Toolkit().GuiTreeLock);
  for (size_t i = children.size(); i-- > 0;)
    if (i < children.size() && children[i] != nullptr) children[i]->Update();
}

void GLDocument::OnUpdate() {
  ObjectStateRegistry::RefreshVisibleList();
  // A docked form shown or hidden (the info panel with a case) gives the views another room.
  const WindowState& window = Toolkit().Window;
  if (Scene* dazo = SceneWithBodyArea(scene_.get());
      dazo != nullptr && dazo->Room() && *dazo->Room() != ViewRoom(window.Width, window.Height))
    FitTwoDimensionalView(dazo, window.Width, window.Height);
  // The case start form is seen only after going home, until a case opens; the windowing and
  // clip-plane forms are never seen.
  const DocumentForms& forms = TheDocumentForms();
  if (forms.bodyAreaSelection != nullptr && !caseStartWanted) forms.bodyAreaSelection->Control::Hide();
  if (forms.windowing != nullptr) forms.windowing->Hide();
  if (forms.clipPlane != nullptr) forms.clipPlane->Hide();
}

void GLDocument::Render() {
  const WindowState& window = Toolkit().Window;
  if (window.DocumentRoot == nullptr) return;
  if (platform::IsGLContextCurrent()) GLTaskQueue::Shared().RunAll();
  DrawOverlay();
  Scene* dazo = scene_.get();
  // Without stereo depth (separation <= 0) the scene lies behind the forms, else in front.
  const bool scene_in_front = window.EyeSeparation > 0;
  if (dazo != nullptr && !scene_in_front) dazo->OnDraw();

  GL::PushMatrix();
  GL::PushAttrib(kAllAttributes);
  glLoadIdentity();
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, window.GuiAlpha);
  {
    ScopedLock hold(Toolkit().GuiTreeLock);
    for (size_t i = children.size(); i-- > 0;)
      if (i < children.size() && children[i] != nullptr) children[i]->Render();
  }
  OnDraw();
  GL::PopAttrib();
  GL::PopMatrix();

  if (dazo != nullptr && scene_in_front) dazo->OnDraw();
  DrawNotice();
  // Last, so that no form, menu or scene covers it.
  DrawHoverTooltip(*this);
}

void GLDocument::DrawOverlay() {
  // Only the overlay form lays a picture, and its dialog's worker may be reloading it.
  OverlayImportForm* form = TheDocumentForms().overlayImport;
  if (form == nullptr) return;
  ScopedLock hold(form->PictureLock());
  if (overlay.texture == nullptr) return;
  glLoadIdentity();
  overlay.texture->Draw(overlay.left, overlay.top, overlay.width, overlay.height, 255);
}

void GLDocument::OnDraw() {
  GL::PushMatrix();
  glLoadIdentity();
  glColor4ub(128, 128, 255, Toolkit().Window.GuiAlpha);
  const Scene* dazo = scene_.get();
  const std::shared_ptr<CurrentDrawSettings> settings = dazo != nullptr ? dazo->Settings() : nullptr;
  const MouseEventArgs& pointer = Toolkit().Input.current;
  // The name labels the scene under the pointer: not over a form, and never as an empty box.
  if (settings && settings->DrawName && HasVisibleText(highlightedName) && Toolkit().DefaultFont &&
      PointerOverScene(pointer)) {
    const Font& font = *Toolkit().DefaultFont;
    const int32_t line = font.LineHeight();
    // A link's text from a page names it too: only what the window can show is measured and drawn.
    const std::string shown = font.ShownPart(highlightedName, Toolkit().Window.Width);
    const int left = LabelLeftInsideWindow(static_cast<int32_t>(pointer.x) + line, font.TextWidth(shown),
                                           Toolkit().Window.Width);
    Toolkit().DefaultFont->DrawTextOnBackground(shown, left, static_cast<int32_t>(pointer.y) - line);
  }
  // An open context menu stays in front of everything.
  if (Control* capture = Toolkit().Input.capture) capture->OnDraw();
  GL::PopMatrix();
}

void GLDocument::DrawNotice() {
  const ScreenshotNotice::Look look = notice.Current(ScreenshotCounter(), platform::MonotonicMilliseconds());
  if (!Toolkit().DefaultFont) return;
  GL::PushMatrix();
  glLoadIdentity();
  glColor4ub(128, 128, 128, look.alpha);
  Toolkit().DefaultFont->DrawText(look.text, 5, Toolkit().Window.Height - 25);
  GL::PopMatrix();
}

void GLDocument::RenderFrameNow(const std::function<void()>& beforeSwap) {
  const WindowState& window = Toolkit().Window;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  MouseEventArgs centre;
  centre.x = window.Width / 2;
  centre.y = window.Height / 2;
  OnMouseMove(centre);
  Update();
  Render();
  if (beforeSwap) beforeSwap();
  if (window.MainWindow != nullptr) window.MainWindow->SwapBuffers();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// ---- Mouse ----------------------------------------------------------------------------------------

bool GLDocument::Contains(const MouseEventArgs& event) { return true; }

void GLDocument::PreDispatch(MouseEventArgs& event) { ObjectStateRegistry::ClearHighlight(false, actions_); }

void GLDocument::DispatchMouse(MouseEventArgs& event) {
  MouseEventArgs copy = event;
  if (Control* capture = Toolkit().Input.capture) {
    capture->DispatchMouse(copy);
    if (copy.handled) {
      if (copy.kind != MouseEventKind::Move) Toolkit().Input.capture = nullptr;
      return;
    }
  }
  Control::DispatchMouse(copy);
}

bool GLDocument::PointerOverScene(const MouseEventArgs& pointer) {
  MouseEventArgs at = pointer;
  at.handled = false;
  return FindControlAt(at) == this;
}

void GLDocument::OnMouseMove(MouseEventArgs& event) {
  // A form the pointer has just moved onto tells the document that the pointer left it, at the
  // new position: the scene under that form is not hovered.
  if (Scene* dazo = SceneWithBodyArea(scene_.get()); dazo != nullptr && !event.handled && PointerOverScene(event)) {
    dazo->OnMouseMove(event);
    if (!event.handled) ObjectStateRegistry::ClearHighlight(false, actions_);
  }
  SetCursorShape(kArrowCursor);
}

void GLDocument::OnLeftClick(MouseEventArgs& event) {
  Scene* dazo = SceneWithBodyArea(scene_.get());
  if (dazo != nullptr && !event.handled && !event.dragEnded) dazo->OnLeftClick(event);
}

void GLDocument::OnRightClick(MouseEventArgs& event) {
  Scene* dazo = SceneWithBodyArea(scene_.get());
  if (dazo != nullptr && !event.handled) dazo->OnRightClick(event);
}

void GLDocument::OnLeftDrag(MouseEventArgs& event) {
  Scene* dazo = SceneWithBodyArea(scene_.get());
  if (dazo != nullptr && !event.handled) dazo->OnLeftDrag(event);
}

void GLDocument::OnRightDrag(MouseEventArgs& event) {
  Scene* dazo = SceneWithBodyArea(scene_.get());
  if (dazo != nullptr && !event.handled) dazo->OnRightDrag(event);
}

void GLDocument::OnMouseWheel(MouseEventArgs& event) {
  Scene* dazo = SceneWithBodyArea(scene_.get());
  if (dazo != nullptr && !event.handled) dazo->OnMouseWheel(event);
}

bool GLDocument::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) { return true; }

// ---- Layout ---------------------------------------------------------------------------------------

void GLDocument::Layout(int32_t marginX, int32_t marginY) {
  const WindowState& window = Toolkit().Window;
  const int32_t w = window.Width;
  const int32_t h = window.Height;
  const DocumentForms& forms = TheDocumentForms();
  if (forms.search != nullptr) {
    forms.search->SetWidth(w);
    forms.search->Layout(kFormMargin, kFormMargin);
  }
  if (forms.info != nullptr) forms.info->Layout(kFormMargin, kFormMargin);
  const int32_t master_height = forms.search != nullptr ? forms.search->GetHeight() : 0;
  if (forms.keyAlign != nullptr) {
    const int32_t side = h - master_height - 50;
    forms.keyAlign->SetWidth(side);
    forms.keyAlign->SetHeight(side);
    forms.keyAlign->SetTop(master_height + 10);
    forms.keyAlign->SetLeft((w - side) / 2);
    forms.keyAlign->Layout(kFormMargin, kFormMargin);
  }
  if (forms.areaOfInterest != nullptr) {
    forms.areaOfInterest->SetWidth(w);
    forms.areaOfInterest->Layout(kFormMargin, kFormMargin);
  }
  const int32_t below_area = forms.areaOfInterest != nullptr ? forms.areaOfInterest->Bottom() : 0;
  if (forms.info != nullptr) {
    forms.info->SetLeft(w - forms.info->GetWidth());
    forms.info->SetHeight(h - below_area);
  }
  KeepInsideWindow(forms.diagnostic, w, h, below_area);
  if (forms.areaOfInterestPreview != nullptr) {
    forms.areaOfInterestPreview->SetHeight(h - below_area);
    forms.areaOfInterestPreview->Layout(kFormMargin, kFormMargin);
  }
  KeepInsideWindow(forms.html, w, h, below_area);
  FitTwoDimensionalView(scene_.get(), w, h);
}

// ---- DICOM ----------------------------------------------------------------------------------------

void GLDocument::ImportReceivedFile(std::shared_ptr<StoreSCP> receiver_unused, const std::string& path) {
  ReadDicomFile(receivedFiles, path, kReceivedReadLength);
}

void GLDocument::DeleteReceiverStorage() {
  if (!receiver) return;
  // The document lives until the process ends: a receiving thread still inside the DICOM library
  // then would meet the library's loggers after their destruction.
  receiver->Stop();
  DeleteDirectoryTree(receiver->GetStorageDirectory());
}

int32_t GLDocument::AreaOfInterestRowMinimumWidth() const {
  AreaOfInterestForm* bar = TheDocumentForms().areaOfInterest;
  return bar != nullptr ? bar->RowMinimumWidth() : -1;
}

// ---- Program-wide helpers -------------------------------------------------------------------------

void HideAllForms(GLDocument* document) {
  if (document == nullptr) return;
  ScopedLock hold(Toolkit().GuiTreeLock);
  for (Control* form : document->Children())
    if (form != nullptr) form->Control::Hide();
}

void OpenStructurePage(int32_t uid) {
  if (HTMLForm* viewer = TheDocumentForms().html) viewer->NavigateTo(uid);
}

void ShellOpen(const std::string& link) { (void)ShellOpenLink(link); }  // a failure is logged with the link there

DocumentForms& TheDocumentForms() {
  static DocumentForms forms;
  return forms;
}
