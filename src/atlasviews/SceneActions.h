// atlasviews/SceneActions.h
// What the scene's views, forms and controls ask of the program around them: a structure's page
// or menu, the info panel, web links and the results page, and the few values the shell owns
// (highlighted names, the wheel's mode, the tumour orientation, the ray caster of the volume
// sets). The shell implements it and hands it to its scene, which hands it on; QuietSceneActions
// stands in where there is no shell. Owned by whoever made it, never by the scene.
// GUI thread, except RendererFactory, which the scene reads under its volume lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "atlas/HighlightNames.h"

class ObjectState;
class VolumeRenderer;  // volume/VolumeRenderer.h
class VolumeTexture;   // volume/VolumeTexture.h

class SceneActions : public HighlightNames {
 public:
  using RendererMaker = std::function<std::shared_ptr<VolumeRenderer>(VolumeTexture& set)>;

  // Ctrl+click, the menu's "Text", the text views' links: the structure's page in the text viewer.
  virtual void OpenStructurePage(int32_t uid) = 0;
  // Right click on a structure: the structure menu at the pointer.
  virtual void OpenStructureMenu(ObjectState& state) = 0;
  // Caps Lock+click: the info panel expanded down to the structure.
  virtual void ExpandInfoTo(int32_t uid) = 0;
  // The info panel shows or hides the structure and everything below it in its hierarchy.
  virtual void SetSubtreeShown(int32_t uid, bool shown) = 0;
  // Opens a web link in the browser (the platform's safe opener in the program).
  virtual void OpenWebLink(const std::string& link) = 0;
  // Shows a page of the text viewer's markup with its caption.
  virtual void ShowResultsPage(const std::string& page, const std::string& caption) = 0;
  // Whether the axial view's wheel steps slices (the area-of-interest tools are shown) instead
  // of zooming.
  virtual bool WheelStepsSlices() = 0;
  // The orientation of the chosen tumour's data: -1 none, 0, 1, 2.
  virtual int32_t TumorDataOrientation() = 0;
  // What makes the ray caster of each volume set the scene shows; empty: no ray caster.
  virtual RendererMaker RendererFactory() = 0;
};

// Does nothing and answers "none": for a scene without a shell.
class QuietSceneActions : public SceneActions {
 public:
  std::string* DocumentHighlightedName() override { return nullptr; }
  std::string* KeyHighlightedName() override { return nullptr; }
  void OpenStructurePage(int32_t) override {}
  void OpenStructureMenu(ObjectState&) override {}
  void ExpandInfoTo(int32_t) override {}
  void SetSubtreeShown(int32_t, bool) override {}
  void OpenWebLink(const std::string&) override {}
  void ShowResultsPage(const std::string&, const std::string&) override {}
  bool WheelStepsSlices() override { return false; }
  int32_t TumorDataOrientation() override { return -1; }
  RendererMaker RendererFactory() override { return {}; }
};
