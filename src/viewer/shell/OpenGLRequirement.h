// viewer/shell/OpenGLRequirement.h
// The OpenGL the program cannot do without: 2.1 with GLSL 1.20, the language of its programs.
// Main thread, with the main context current.
#pragma once

#include <string>

#include "gui/GLDriverVersion.h"

// The one sentence that names what the program needs and what the driver offers; empty when the
// driver offers enough.
std::string OpenGLRequirementSentence(const GLDriverVersion& offered);
// False, with the sentence on stderr and in the log, when the current context's driver offers less.
bool DriverMeetsOpenGLRequirement();
