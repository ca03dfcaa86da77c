#include "viewer/shell/standins/CaptureScreenshot.h"

void CaptureScreenshot(const char* folder) {}
