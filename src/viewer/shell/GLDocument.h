// viewer/shell/GLDocument.h
// The document root: the window-sized root control "Doc" of the control tree. For now an empty
// one: it makes no forms, owns no scene and no DICOM receiver, and draws nothing of its own (the
// frame's clear shows the background colour). Made once by start-up and never deleted; GUI thread.
#pragma once

#include "gui/Control.h"

class GLDocument : public Control {
 public:
  GLDocument();

  // Creates the forms; there are none yet.
  bool CreateForms() { return true; }
  // Hides every form; there are none yet.
  void HideAllForms() {}
  // Deletes the DICOM receiver's storage folder with its contents at shutdown; there is no receiver yet.
  void DeleteReceiverStorage() {}
  // The minimum width of the area-of-interest form's row of buttons; -1 while that form does not exist.
  int AreaOfInterestRowMinimumWidth() const { return -1; }
};
