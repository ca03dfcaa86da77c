// viewer/shell/standins/PlaceholderForm.h
// The bases of the placeholder forms (PlaceholderForms.h): a form of another subsystem that is not
// built yet. It carries the real form's class, control name, place, size and kind (a form with or
// without a close box, or a minimal form, which is not docked here) and starts hidden like every
// form, so the document's form order, places and program-wide pointers are real; but it holds no
// widgets and does nothing. Owned through the document's form record; GUI thread.
#pragma once

#include <string>

#include "gui/Form.h"
#include "gui/MinimalForm.h"

class PlaceholderForm : public Form {
 public:
  PlaceholderForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
                  bool hasCloseBox)
      : Form(parent, name, top, left, width, height, hasCloseBox) {}
};

class PlaceholderMinimalForm : public MinimalForm {
 public:
  using MinimalForm::MinimalForm;
};
