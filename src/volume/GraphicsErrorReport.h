// volume/GraphicsErrorReport.h
// Shader and framebuffer failures: always logged; shown in the platform's modal box only in a run
// with a user, which start-up switches on. Tests never switch it on, so one broken program cannot
// hold a test on a box nobody closes. Main thread.
#pragma once

#include <string>

void ReportGraphicsError(const std::string& text, const std::string& caption);
// Off until start-up turns it on.
void SetGraphicsErrorBoxesShown(bool shown);
