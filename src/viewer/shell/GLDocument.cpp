#include "viewer/shell/GLDocument.h"

#include "viewer/core/WindowState.h"

GLDocument::GLDocument() : Control(nullptr, "Doc", 0, 0, TheWindowState().Width, TheWindowState().Height) {}
