/*
 * Builds the form around one stretched control and enters the form in the shared 3D view holder
 * for as long as it lives. The constructor creates the control first, since the layout, the child
 * list and later SetScene calls all use it.
 */
#include "tools/BodyAreaTextureForm.h"

#include "atlasviews/Scene3DViewHolder.h"
#include "gui/FormChild.h"
#include "gui/VerticalLayout.h"
#include "tools/BodyAreaTextureControl.h"

namespace {
constexpr int32_t kTextureFormMargin = 7;
}  // namespace

BodyAreaTextureForm::BodyAreaTextureForm(Control* parent, const std::string& name, int32_t top,
                                         int32_t left, int32_t width, int32_t height,
                                         bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  SetText("3D View");
  OwnChild(view_, "", this, "TextureControl", 0, 0, BodyAreaTextureControl::kMinimumSide,
           BodyAreaTextureControl::kMinimumSide);
  VerticalLayout* column = Content();
  column->AddStretched(view_.get());
  AddChild(view_.get());  // stretched widgets are not attached by the layouts
  SetResizable(true, true, true, true);
  Layout(kTextureFormMargin, kTextureFormMargin);
  Scene3DViewHolder() = this;
}

BodyAreaTextureForm::~BodyAreaTextureForm() {
  // Clears the holder only while it still names this form, so a form registered later keeps its
  // entry.
  if (Scene3DViewHolder() == this) Scene3DViewHolder() = nullptr;
}

void BodyAreaTextureForm::SetScene(Scene* scene) { view_->SetScene(scene); }
