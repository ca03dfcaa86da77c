// viewer/shell/InitializeApplication.h
// The start-up steps that need the window: fonts, the shader list, the server link, the document
// root and its forms. False ends the program. Main thread.
#pragma once

bool InitializeApplication();
// Installs a new, empty program-wide shader list and builds it (nothing to build).
bool ResetShaderList();
