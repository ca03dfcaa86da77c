// gui/DialogUnavailable.h
// A file or folder dialog that could not be opened (no zenity, say) is told to the user, not only
// to the log: the dialog workers hand the message box to the GUI thread through the GL task queue.
// Any thread.
#pragma once

#include <string>

// Logs "<Dialog> not shown: <problem>" and shows "The <dialog> could not be opened: <problem>."
// on the message box, captioned with the dialog's name: dialog "file dialog", problem "zenity is
// not installed" ("" stands for "the file chooser could not be started").
void TellDialogUnavailable(const std::string& dialog, const std::string& problem);
