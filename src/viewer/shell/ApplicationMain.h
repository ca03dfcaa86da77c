// viewer/shell/ApplicationMain.h
// Start-up after the command line, the main loop and shutdown, in their fixed order; an early end
// (no window size, no window, no document) returns without the shutdown steps. Main thread.
#pragma once

// The process's exit code: 0, or 1 when the window could not be made (no display), which is also
// said on standard error, since nothing else would tell a user who started it from a terminal.
int ApplicationMain();
// Logs the user, sets the save-folder name and makes Viewer/Zodu/SaveFiles (one level; a failure
// is not reported).
void CreateSaveDirectory();
// Reads config.cfg into Width and Height and logs the size; false when no size could be read.
bool LoadProgramSettings();
