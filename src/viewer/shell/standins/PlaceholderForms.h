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
// The master form: none of its controls (the Home and Quit buttons among them) exist yet.
class SearchForm : public PlaceholderMinimalForm {
  using PlaceholderMinimalForm::PlaceholderMinimalForm;
};
class LogicForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};

