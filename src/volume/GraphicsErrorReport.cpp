/*
 * Logs a graphics failure before any modal box can block, and shows the box only while an atomic
 * flag is set.
 */
#include "volume/GraphicsErrorReport.h"

#include <atomic>

#include "core/Log.h"
#include "platform/MessageBox.h"

namespace {
std::atomic<bool> g_boxes_shown{false};
}

void ReportGraphicsError(const std::string& text, const std::string& caption) {
  Log(caption + ": " + text);
  if (g_boxes_shown.load()) platform::ShowMessageBox(text, caption);
}

void SetGraphicsErrorBoxesShown(bool shown) { g_boxes_shown.store(shown); }
