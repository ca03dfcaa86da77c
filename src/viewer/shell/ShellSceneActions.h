// viewer/shell/ShellSceneActions.h
// The document's answers to its scene: structure pages, menus and web links open in the
// document's forms and the user's browser, the info panel expands and shows subtrees, and the
// highlighted names live in the program's document and its key views form. Owned by the document,
// which hands it to the scene it makes; reaches the forms through DocumentForms. GUI thread.
#pragma once

#include "atlasviews/SceneActions.h"

class ShellSceneActions : public SceneActions {
 public:
  std::string* DocumentHighlightedName() override;
  std::string* KeyHighlightedName() override;
  void OpenStructurePage(int32_t uid) override;
  void OpenStructureMenu(ObjectState& state) override;
  void ExpandInfoTo(int32_t uid) override;
  void SetSubtreeShown(int32_t uid, bool shown) override;
  void OpenWebLink(const std::string& link) override;
  void ShowResultsPage(const std::string& page, const std::string& caption) override;
  bool WheelStepsSlices() override;
  int32_t TumorDataOrientation() override;
  RendererMaker RendererFactory() override;
};
