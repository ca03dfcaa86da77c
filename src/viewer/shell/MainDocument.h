// viewer/shell/MainDocument.h
// The program's one document, made by start-up and kept until the process ends; null before that
// and in tests that make none. Setting it also sets the toolkit's start-up flag
// (WindowState::StartupDone), which code below the shell reads. Main thread only.
#pragma once

class GLDocument;

// Not owned.
GLDocument* MainDocument();
void SetMainDocument(GLDocument* document);
