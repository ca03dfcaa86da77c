// viewer/shell/InitializeApplication.h
// The start-up steps that need the window: fonts, the shader list, the server link, the document
// root and its forms. False ends the program. Main thread.
#pragma once

bool InitializeApplication();
// Installs a new program-wide shader list filled with the program's definitions and compiles its
// programs; true when all of them read and compiled.
bool ResetShaderList();
