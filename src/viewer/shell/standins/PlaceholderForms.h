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
class LogicForm : public PlaceholderForm {
  using PlaceholderForm::PlaceholderForm;
};

