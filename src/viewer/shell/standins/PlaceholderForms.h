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
class LogicForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};
class OpacityForm : public PlaceholderMinimalForm {
  using PlaceholderMinimalForm::PlaceholderMinimalForm;
};

