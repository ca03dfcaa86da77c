// viewer/shell/standins/CaptureScreenshot.h
// Stand-in for the clinical tools' screenshot writer until it exists: it writes nothing yet, so
// the screenshot counter that the document's notice watches stays where it is. Replaced (and this
// file removed) when the screenshot code lands. Main thread.
#pragma once

#include <cstdint>

// Would render a fresh frame and write it as a JPEG into the folder (the base folder for nullptr),
// counting it in ScreenshotCount.
void CaptureScreenshot(const char* folder);
// The number of screenshots taken in this run.
int32_t& ScreenshotCount();
