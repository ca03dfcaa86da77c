// tools/BodyAreaTextureForm.h
// The "3D View" form: a resizable window-in-the-window whose whole content is one
// BodyAreaTextureControl ("TextureControl"), in which the open body area's 3D view is drawn while
// the form is shown; meanwhile the scene leaves out its own whole-window 3D view
// (atlasviews/Scene3DViewHolder.h). Made once by the document as "BodyAreaTextureForm", hidden, with a
// close box; the main control panel shows and hides it. Owns its control. GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"

class BodyAreaTextureControl;

class BodyAreaTextureForm : public Form {
 public:
  BodyAreaTextureForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                      int32_t width, int32_t height, bool hasCloseBox);
  ~BodyAreaTextureForm() override;

  BodyAreaTextureControl& View() { return *view_; }

 private:
  std::unique_ptr<BodyAreaTextureControl> view_;
};
