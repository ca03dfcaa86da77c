// viewer/shell/standins/PlaceholderForms.h
// Placeholders for the forms that the document creates but other subsystems build (the clinical
// tools). Each is an empty
// placeholder under the real class name; the operations the document calls on them do nothing
// (said at each). Each class is removed from here when the real form lands. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/shell/standins/PlaceholderForm.h"

// ---- Clinical tools -----------------------------------------------------------------------------
class BodyAreaSelectionForm : public PlaceholderForm {
 public:
  using PlaceholderForm::PlaceholderForm;
  // Would return the form to its first step; it has no steps.
  void Restart() {}
};
class HTMLForm : public PlaceholderForm {
 public:
  using PlaceholderForm::PlaceholderForm;
  // Would show the structure's page; there are no pages.
  void NavigateTo(int32_t uid) {}
};
class InfoForm : public PlaceholderMinimalForm {
 public:
  using PlaceholderMinimalForm::PlaceholderMinimalForm;
  // Would rebuild its structure tree for the body area (-1: none); it has no tree.
  void SetBodyArea(int32_t number) {}
  // The title the case flow gives the panel, and the tumour fields of its structure tree.
  std::string title;
  int32_t firstTumorStartUID = -1;
  int32_t firstTumorDataOrientation = -1;
};
// The master form: none of its controls (the Home and Quit buttons among them) exist yet.
class SearchForm : public PlaceholderMinimalForm {
  using PlaceholderMinimalForm::PlaceholderMinimalForm;
};
class LightingForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class OverlayImportForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class LogicForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class LoadFileForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class DrawToolsForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class MatrixForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class ScreenshotForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class OpacityForm : public PlaceholderMinimalForm {
  using PlaceholderMinimalForm::PlaceholderMinimalForm;
};
class BodyAreaTextureForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};

