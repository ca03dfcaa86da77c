// viewer/shell/GLDocument.h
// The document root: the window-sized root control "Doc" whose children are all the forms of the
// program. Made once by start-up and never deleted; it owns the program's long-lived objects: the
// DICOM receiver and the directory it files received images into, the forms (through
// DocumentForms), the agreement step and, once the agreement is accepted, the Scene. The main loop runs its update and render passes every frame; the input dispatch hands
// it every mouse event first (PreDispatch) and every event no form takes.
//
// Sections, by implementation file:
//   GLDocument.cpp        construction, DICOM import, update and render passes, mouse routing,
//                         layout, the immediate frame for screenshots, program-wide helpers
//   ScreenshotNotice.cpp  the notice in the lower-left corner and its fade after a screenshot
//   GLDocumentForms.cpp   the forms in their fixed order and places, the agreement and its answer
//   GLDocumentCases.cpp   opening and closing a case: GoBodyAreaOnly, GoTumorSelected, Home, Quit
//
// Threads: GUI thread, except ImportReceivedFile, which runs on the receiver's association
// threads and touches only the file it reads and the received-files directory (which locks
// itself). The children lists are walked under Toolkit().GuiTreeLock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Control.h"
#include "tools/ScreenOverlay.h"
#include "viewer/shell/ScreenshotNotice.h"
#include "viewer/shell/ShellSceneActions.h"

class DicomDirectory;
class Scene;
class StoreSCP;

class GLDocument : public Control {
 public:
  // The window-sized root; makes the received-files directory and the receiver, points the
  // receiver at <base folder>/Scratch/, connects the import to its file-received signal and then
  // starts it (connected first, so no file that arrives at start-up is stored but not imported)
  // on the port of the program options; a receiver that cannot listen is told on screen once
  // the agreement is accepted.
  GLDocument();
  // Releases the receiver (which deletes its storage folder) and the directory first.
  ~GLDocument() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // Update pass: nothing while the root is suspended (busy screen); the scene's update, OnUpdate,
  // then every child's Update from the last child to the first, under the GUI-tree lock.
  void Update() override;
  // Render pass: nothing while the root is suspended; waiting GL calls; the overlay image; the
  // scene before the forms when the eye separation is <= 0; the forms from the last to the first
  // and OnDraw inside a pushed matrix and attribute state; the scene after the forms when the eye
  // separation is > 0; the notice; the hover control's tooltip over all of it.
  void Render() override;
  // Every point of the window is inside the root.
  bool Contains(const MouseEventArgs& event) override;
  // Every mouse event starts with no structure highlighted.
  void PreDispatch(MouseEventArgs& event) override;
  // A copy goes to the capture control first; when that handles it, the capture ends unless the
  // event is a plain move. Otherwise (and without capture) the document's own handlers get it.
  void DispatchMouse(MouseEventArgs& event) override;
  // Re-places the docked forms from the window size and fits the 2D view; margins are ignored.
  void Layout(int32_t marginX, int32_t marginY) override;
  // The visible-structure list; hides the windowing and clip-plane forms, and the case start form
  // unless the user went home and no case has opened since.
  void OnUpdate() override;
  // The highlighted name beside the pointer (only while the pointer is over the scene and the
  // name has something to show), then the capture control once more on top.
  void OnDraw() override;
  // The scene's handlers, while a body area is open and the event is not handled yet; a move
  // only where no form covers the scene.
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;   // not for the release that ends a drag
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // The document has no XML state of its own.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // ---- Forms and the agreement (GLDocumentForms.cpp) --------------------------------------------
  // The progress, colour, message-box and configuration forms, then the agreement step.
  void CreateForms();
  // Makes the agreement form once, gives it the text of TEXT resource 135 without "\r" and this
  // document's OnAgreementAnswer; the form shows itself.
  void ShowAgreement();
  // 4 (Accept): logs the acceptance, makes the scene owner and forms 6 to 29 once, opens body
  // area 5, then tells a receiver that could not listen on the message box (the first time only).
  // 5 (Decline): logs it and ends the main loop. Any other result is no acceptance.
  void OnAgreementAnswer(int result);

  // ---- Cases (GLDocumentCases.cpp) --------------------------------------------------------------
  // Opens a body area without a tumour (closing the open case through the Home question first).
  void GoBodyAreaOnly(const std::string& sex, const std::string& body_area);
  // Loads body area n for the tumour fields and arranges the forms for the case.
  void GoTumorSelected(int32_t global_risk_uid, int32_t body_area, int32_t target_sex, int32_t target_uid,
                       int32_t data_orientation);
  // Continuations of the master form's "Home?" and "Quit?" questions (1 YES, 2 NO). Yes to Home
  // closes the case and shows the case start form, which then stays up until a case opens (its
  // Finish, or a body area chosen in the area-of-interest form) or the user asks for the previous
  // case back.
  void OnHomeAnswer(int result);
  void OnQuitAnswer(int result);
  // Reopens the case that was open before going home, as it was chosen (not as it was left: the
  // Home question warns that unsaved work is lost): the case of Accept with the saved scene it
  // opened; nothing when no case was opened before.
  void ReopenPreviousCase();
  // Loads the saved scene of the body area, "Viewer/Zodu/Dazo<n>.xml", when there is one, with
  // its clip planes, and lays the forms out again; false when none was loaded.
  bool OpenSavedScene(int32_t body_area);
  // Whether the user went home and no case has opened since: the case start form is kept up.
  bool IsCaseStartWanted() const { return caseStartWanted; }

  // ---- Other operations ---------------------------------------------------------------------------
  // Files one received DICOM file into the received-files directory; unreadable files and files
  // without a SOP Instance UID are skipped with a log line. Receiver threads.
  void ImportReceivedFile(std::shared_ptr<StoreSCP> receiver, const std::string& path);
  // The notice in the lower-left corner.
  void DrawNotice();
  // No form (nor any other control of the tree) lies under the pointer: it is over the scene.
  bool PointerOverScene(const MouseEventArgs& pointer);
  // The overlay picture at its rectangle, fully opaque, under the overlay form's picture lock.
  void DrawOverlay();
  // One immediate frame for screenshots: clear, a move to the window's centre, Update, Render,
  // `beforeSwap` when given (a shot of the frame just drawn), swap.
  void RenderFrameNow(const std::function<void()>& beforeSwap = nullptr);
  // Stops the receiver (its threads joined) and deletes its storage folder (shutdown).
  void DeleteReceiverStorage();
  // The minimum width of the area-of-interest form's row of buttons; -1 while there is none.
  int32_t AreaOfInterestRowMinimumWidth() const;

  // The scene: none until the agreement is accepted. Owned here; handed to the forms that read it.
  Scene* SceneOrNull() const { return scene_.get(); }
  // Puts `scene` in place of the current one, gives it the document's actions and hands it to the
  // forms (tests put doubles in).
  void ReplaceScene(std::unique_ptr<Scene> scene);
  // What the document's scene asks of the document and its forms.
  SceneActions& Actions() { return actions_; }
  const std::shared_ptr<DicomDirectory>& ReceivedFiles() const { return receivedFiles; }
  const std::shared_ptr<StoreSCP>& Receiver() const { return receiver; }

  // ---- Fields other subsystems read and write -------------------------------------------------------
  std::string highlightedName;   // structure highlighted in the scene; "" when none
  bool caseOpen = false;         // set when a case has been opened
  ScreenOverlay overlay;  // drawn behind everything; placed by the overlay form
  int32_t GlobalRiskUID = -1;
  int32_t TumorModeTargetUID = -1;
  int32_t TumorModeDataOrientation = 0;  // 0, 1, 2, or -1 for none
  int32_t TumorModeTargetSex = 0;        // 0 male, otherwise female

 private:
  // Gives every form that reads the scene the current one.
  void HandSceneToForms();

  ShellSceneActions actions_;  // before the scene, which reads it until it is gone
  std::unique_ptr<Scene> scene_;
  std::shared_ptr<DicomDirectory> receivedFiles;
  std::shared_ptr<StoreSCP> receiver;
  std::string receiverFailure;  // the message for a receiver that could not start; "" once shown
  // The last case opened, as GoBodyAreaOnly or GoTumorSelected was asked for it.
  struct OpenedCase {
    bool bodyAreaOnly = false;
    int32_t globalRiskUid = -1, bodyArea = -1, targetSex = 0, targetUid = -1, dataOrientation = -1;
    int32_t tumorListIndex = -1;
    bool savedScene = false;  // the case of Accept, which opened the area's saved scene
  };
  OpenedCase lastCase;
  bool anyCaseOpened = false;
  bool caseStartWanted = false;  // set by Home's Yes, cleared when a case opens
  ScreenshotNotice notice;
};

// Sets the hidden flag of every child of the document under the GUI-tree lock.
void HideAllForms(GLDocument* document);
// Asks the text viewer to show the structure's page; nothing while that form does not exist.
void OpenStructurePage(int32_t uid);
// Opens a web link in the user's browser (http and https only, no shell); refusals are logged.
void ShellOpen(const std::string& link);
// Whether body area n's outline data is installed: Viewer/Zodu/B<n>.zip, else .zip.tiny, under
// the base folder.
bool IsBodyAreaAvailable(int64_t number);
// "<site> <cell type> T<T category> N<N category>" of a tumour list entry.
struct TumorRecord;
std::string TumorStagingText(const TumorRecord& entry);
