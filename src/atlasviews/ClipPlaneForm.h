// atlasviews/ClipPlaneForm.h
// The clip-plane tool's form: the 3D preview beside the list of six plane rows. The preview is a
// square as high as the list; the list takes the rest of the width. Hidden whenever shaders are
// not enabled. Made once by the document as "ClipPlaneForm" and shown by the volume form's "Clip"
// toggle; owns the preview, the list and the row layout. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"

class Scene;  // atlasviews/Scene.h

class ClipPlaneSettings;
class ClipPreview;

class ClipPlaneForm : public Form {
 public:
  // Hands the scene to its views, and its clip-plane records to the rows; not owned.
  void SetScene(Scene* scene);
  ClipPlaneForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                int32_t height, bool hasCloseBox = true);
  ~ClipPlaneForm() override;

  void OnUpdate() override;
  // The form's own element (gui/Form.h) holding the rows' "Setting" elements
  // (atlasviews/ClipPlaneSettings.h):
  //   <ClipPlaneForm><ClipPlaneFormBase .../><Setting Index="0">...</Setting>...</ClipPlaneForm>
  // Loading a state whose plane is on cuts the scene with it at once.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // Loads the form's element from the root of a saved scene file (atlasviews/Scene.h), which may
  // hold one beside its "Dazo" element; false, with nothing changed, when it holds none or does
  // not read.
  bool LoadFromSceneFile(const std::string& path);
  // Sizes the preview and the list to the form's width, then the form's own layout.
  void Layout(int32_t marginX, int32_t marginY) override;

  ClipPreview& Preview() { return *preview_; }
  ClipPlaneSettings& List() { return *list_; }

 private:
  std::unique_ptr<ClipPreview> preview_;
  std::unique_ptr<ClipPlaneSettings> list_;
  FormRows rows_;
};
