// support/RecordingSceneActions.h
// A scene's actions for tests: records what the views and forms ask for and answers from its
// fields. Highlights name their structure in `highlightedName`; the key views' copy is kept only
// while `keyName` points at a text. Owned by the test; GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "atlasviews/SceneActions.h"

class RecordingSceneActions : public SceneActions {
 public:
  std::string* DocumentHighlightedName() override { return &highlightedName; }
  std::string* KeyHighlightedName() override { return keyName; }
  void SetHighlightedNames(const std::string& document_name, const std::string& key_name) override {
    namesGiven.push_back(document_name + "|" + key_name);
    SceneActions::SetHighlightedNames(document_name, key_name);
  }
  void SetKeyHighlightedName(const std::string& name) override {
    keyNamesGiven.push_back(name);
    SceneActions::SetKeyHighlightedName(name);
  }
  void OpenStructurePage(int32_t uid) override { openedPages.push_back(uid); }
  void OpenStructureMenu(ObjectState& state) override { menus.push_back(&state); }
  void ExpandInfoTo(int32_t uid) override { expanded.push_back(uid); }
  void SetSubtreeShown(int32_t uid, bool shown) override { subtrees.emplace_back(uid, shown); }
  void OpenWebLink(const std::string& link) override { openedLinks.push_back(link); }
  void ShowResultsPage(const std::string& page, const std::string& caption) override {
    resultsPages.emplace_back(page, caption);
  }
  bool WheelStepsSlices() override { return wheelStepsSlices; }
  int32_t TumorDataOrientation() override { return tumorDataOrientation; }
  RendererMaker RendererFactory() override { return rendererFactory; }

  std::string highlightedName;
  std::string* keyName = nullptr;
  bool wheelStepsSlices = false;
  int32_t tumorDataOrientation = -1;
  RendererMaker rendererFactory;

  std::vector<std::string> namesGiven;     // "document|key" of each pair of names given
  std::vector<std::string> keyNamesGiven;  // names given to the key views alone
  std::vector<int32_t> openedPages;
  std::vector<ObjectState*> menus;
  std::vector<int32_t> expanded;
  std::vector<std::pair<int32_t, bool>> subtrees;
  std::vector<std::string> openedLinks;
  std::vector<std::pair<std::string, std::string>> resultsPages;
};
