/*
 * Turns the driver's version strings into single integers that can be compared, and such integers
 * back into text. ReadMajorMinor does the parsing for both kinds of version; its two callers
 * differ in how many minor digits they use.
 */
#include "gui/GLDriverVersion.h"

#include <GL/glew.h>

#include <cctype>
#include <cstring>

namespace {

// The leading "major.minor" of the text: its major number and the minor digits as written.
bool ReadMajorMinor(const char* text, int& major, std::string& minor) {
  if (text == nullptr) return false;
  major = 0;
  const char* at = text;
  while (*at == ' ') ++at;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
  for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) major = major * 10 + (*at - '0');
  if (*at != '.') return false;
  ++at;
  minor.clear();
  // The minor part stays text so that the GLSL caller can tell "2" from "02"; digits after the
  // second are ignored.
  for (; std::isdigit(static_cast<unsigned char>(*at)) && minor.size() < 2; ++at) minor += *at;
  return !minor.empty();
}

std::string DriverString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text == nullptr ? "" : reinterpret_cast<const char*>(text);
}

}  // namespace

int ParseGLVersion(const char* text) {
  int major = 0;
  std::string minor;
  if (!ReadMajorMinor(text, major, minor)) return 0;
  // Only the first minor digit counts: "4.50" gives 4 * 10 + 5 = 45.
  return major * 10 + (minor[0] - '0');
}

int ParseGLSLVersion(const char* text) {
  int major = 0;
  std::string minor;
  if (!ReadMajorMinor(text, major, minor)) return 0;
  // Pads "1.2" to a minor of "20", so the result is 120 and not 102.
  if (minor.size() == 1) minor += '0';
  return major * 100 + std::stoi(minor);
}

std::string GLVersionText(int gl) {
  return std::to_string(gl / 10) + "." + std::to_string(gl % 10);
}

std::string GLSLVersionText(int glsl) {
  const int minor = glsl % 100;
  // Puts back the zero that the integer drops: 105 gives "1.05".
  return std::to_string(glsl / 100) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

GLDriverVersion CurrentGLDriverVersion() {
  GLDriverVersion version;
  version.gl_text = DriverString(GL_VERSION);
  version.gl = ParseGLVersion(version.gl_text.c_str());
  const std::string glsl = DriverString(GL_SHADING_LANGUAGE_VERSION);
  if (glsl.empty()) glGetError();  // a driver without GLSL rejects the name
  version.glsl = ParseGLSLVersion(glsl.c_str());
  return version;
}

bool DriverOffersExtension(const char* name) {
  const GLubyte* list = glGetString(GL_EXTENSIONS);
  // An empty name has to be refused here, since its length of 0 would keep the search below from
  // advancing.
  if (list == nullptr || name == nullptr || *name == '\0') return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = reinterpret_cast<const char*>(list);
       (at = std::strstr(at, name)) != nullptr; at += length) {
    // Accepts whole names only: "GL_EXT_texture" found inside "GL_EXT_texture3D" is followed by
    // '3', so the search goes on.
    const bool starts = at == reinterpret_cast<const char*>(list) || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}
