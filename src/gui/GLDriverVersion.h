// gui/GLDriverVersion.h
// The OpenGL and GLSL versions that the current context's driver offers, read from the driver's own
// version strings. The extension loader's version flags are no guide: it raises them for every
// version whose entry points it finds, and a driver limited to an older version still has those.
// Parsing needs no GL; CurrentGLDriverVersion needs a current context (GL thread).
#pragma once

#include <string>

struct GLDriverVersion {
  int gl = 0;    // major * 10 + minor: 21 for OpenGL 2.1; 0 when the driver's string has none
  int glsl = 0;  // as "#version" writes it: 120 for GLSL 1.20; 0 when the driver offers no GLSL
  std::string gl_text;  // the driver's own version string, for messages
};

// "2.1 Mesa 22.3.6" -> 21, "4.5 (Compatibility Profile) Mesa 22.3.6" -> 45; 0 for null or text
// that does not begin with "major.minor".
int ParseGLVersion(const char* text);
// "1.20" -> 120, "4.50 NVIDIA" -> 450, "1.2" -> 120; 0 for null or text without "major.minor".
int ParseGLSLVersion(const char* text);
// 21 -> "2.1"; 120 -> "1.20".
std::string GLVersionText(int gl);
std::string GLSLVersionText(int glsl);

GLDriverVersion CurrentGLDriverVersion();
// Whether the driver's extension string names that extension ("GL_NV_primitive_restart").
bool DriverOffersExtension(const char* name);
