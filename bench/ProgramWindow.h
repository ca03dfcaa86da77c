// bench/ProgramWindow.h
// The program's window, fonts and document for the benchmarks that time whole frames, made as the
// program makes them. Header only; each benchmark is a program of its own. GUI thread only.
#pragma once

#include <cstdio>
#include <string>

#include "gui/SharedFonts.h"
#include "gui/ToolkitContext.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"

// The document, which lives until the process ends, as in the program; null when there is no
// display or no font.
inline GLDocument* OpenProgramWindow(int width, int height) {
  if (!GL::CreateGLWindow("Tarvello Vexa", width, height, 32, MainWindowProc)) return nullptr;
  if (!SetUpFonts([](const std::string& text, const std::string&) { std::fprintf(stderr, "%s\n", text.c_str()); }))
    return nullptr;
  auto* made = new GLDocument;
  SetMainDocument(made);
  Toolkit().Window.DocumentRoot = made;
  made->CreateForms();
  return made;
}
