/*
 * Keeps one shared pointer to the document, null until set and never deleted here.
 */
#include "viewer/shell/MainDocument.h"

#include "gui/ToolkitContext.h"

namespace {
GLDocument* g_main_document = nullptr;
}  // namespace

GLDocument* MainDocument() { return g_main_document; }

void SetMainDocument(GLDocument* document) {
  g_main_document = document;
  // Passing null turns the flag back off.
  Toolkit().Window.StartupDone = document != nullptr;
}
