/*
 * Passes the scene's requests on to the document and its forms, looking both up afresh at every
 * call instead of keeping pointers. A request that needs a form is dropped while that form's
 * pointer is null, and a question then gets null, false or -1. Pages, menus, links and the
 * renderer choice go straight to free functions.
 */
#include "viewer/shell/ShellSceneActions.h"

#include "atlasviews/KeyForm.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/StructureMenu.h"
#include "tools/HTMLForm.h"
#include "tools/InfoControl.h"
#include "tools/InfoForm.h"
#include "tools/InfoItem.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"

// Highlights name their structure in the program's document; none while there is no document.
std::string* ShellSceneActions::DocumentHighlightedName() {
  GLDocument* document = MainDocument();
  return document != nullptr ? &document->highlightedName : nullptr;
}

// The result points into the form itself, so it must not be kept beyond the form's life.
std::string* ShellSceneActions::KeyHighlightedName() {
  KeyForm* key = MainDocument() != nullptr ? TheDocumentForms().key : nullptr;
  return key != nullptr ? &key->HighlightedName : nullptr;
}

// The leading :: picks the free function; without it the call would find this method again and
// recurse without end.
void ShellSceneActions::OpenStructurePage(int32_t uid) { ::OpenStructurePage(uid); }

void ShellSceneActions::OpenStructureMenu(ObjectState& state) { ::OpenStructureMenu(state, *this); }

void ShellSceneActions::ExpandInfoTo(int32_t uid) {
  // The list may have no root, in which case there is nothing to expand.
  if (InfoForm* info = TheDocumentForms().info)
    if (InfoItem* root = info->InfoList()->CurrentRoot()) root->ExpandToShown(uid);
}

void ShellSceneActions::SetSubtreeShown(int32_t uid, bool shown) {
  if (InfoForm* info = TheDocumentForms().info) info->SetSubtreeShown(uid, shown);
}

void ShellSceneActions::OpenWebLink(const std::string& link) { ShellOpen(link); }

void ShellSceneActions::ShowResultsPage(const std::string& page, const std::string& caption) {
  if (HTMLForm* viewer = TheDocumentForms().html) {
    viewer->ShowText(page, "");
    viewer->SetText(caption);
  }
}

// The area-of-interest form takes the 2D wheel over for stepping slices while it is shown (its
// two tool forms join when they are built).
bool ShellSceneActions::WheelStepsSlices() {
  // A form not yet built counts as hidden, so the answer is false.
  const Control* form = TheDocumentForms().areaOfInterest;
  return form != nullptr && !form->IsHidden();
}

int32_t ShellSceneActions::TumorDataOrientation() {
  const GLDocument* document = MainDocument();
  // -1 stands for no document.
  return document != nullptr ? document->TumorModeDataOrientation : -1;
}

SceneActions::RendererMaker ShellSceneActions::RendererFactory() { return SceneVolumeRendererFactory(); }
