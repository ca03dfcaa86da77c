/*
 * Lays out the clip-plane editor, with the preview and the plane list side by side, and links both
 * to one scene. The list is made first because its height sets the preview's side. SetScene passes
 * the list a pointer to the scene's own records, or null without a scene. State is saved and
 * loaded as one XML element that holds the form's base state and the list's.
 */
#include "atlasviews/ClipPlaneForm.h"

#include <algorithm>

#include <tinyxml.h>

#include "atlasviews/ClipPlaneSettings.h"
#include "atlasviews/ClipPreview.h"
#include "atlasviews/Scene.h"
#include "core/XmlFile.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "volume/Shader.h"

namespace {
constexpr int32_t kMargin = 7;
}

ClipPlaneForm::ClipPlaneForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                             int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  SetText("");
  OwnChild(list_, "", this, width);
  OwnChild(preview_, "", this, list_->GetHeight());
  FormRows::Append(Content(), {rows_.Row({preview_.get(), Toolkit().DefaultSpacer, list_.get()})});
  Content()->AttachChildren();
  SetResizable(true, true, true, true);
  Layout(kMargin, kMargin);
}

ClipPlaneForm::~ClipPlaneForm() = default;

void ClipPlaneForm::OnUpdate() {
  Form::OnUpdate();
  if (!ShadersEnabled()) Hide();
}

void ClipPlaneForm::Layout(int32_t marginX, int32_t marginY) {
  const int32_t side = list_->GetHeight();
  preview_->SetWidth(side);
  preview_->SetHeight(side);
  // With a form width of 600, a side of 200 and a spacer of 10, the list gets 600 - 14 - 200 - 10
  // = 376; in a form too narrow for that, its minimum width wins.
  list_->SetWidth(
      std::max(list_->MinimumWidth(), GetWidth() - 2 * marginX - side - Toolkit().DefaultSpacer->GetWidth()));
  list_->Layout(0, 0);
  Form::Layout(marginX, marginY);
}

bool ClipPlaneForm::SaveOrLoadState(bool save, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  TiXmlNode* element = parent->FirstChildElement(Name());
  if (save) {
    element = parent->LinkEndChild(new TiXmlElement(Name()));
  } else if (element == nullptr) {
    return false;
  }
  // A failure in the form's base state stops here before the list is reached, so the rows are then
  // neither saved nor loaded.
  return Form::SaveOrLoadState(save, 0, element) && list_->SaveOrLoadState(save, 0, element);
}

bool ClipPlaneForm::LoadFromSceneFile(const std::string& path) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, path) || document.RootElement() == nullptr) return false;
  return SaveOrLoadState(false, 0, document.RootElement());
}

void ClipPlaneForm::SetScene(Scene* scene) {
  preview_->SetScene(scene);
  list_->SetRecords(scene != nullptr ? &scene->Views().clipPlanes : nullptr);
}
