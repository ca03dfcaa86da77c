// viewer/shell/standins/CaptureScreenshot.h
// Stand-in for the clinical tools' screenshot writer until it exists: it writes nothing yet.
// Replaced (and this file removed) when the screenshot code lands. Main thread.
#pragma once

// Would render a fresh frame and write it as a JPEG into the folder (the base folder for nullptr).
void CaptureScreenshot(const char* folder);
