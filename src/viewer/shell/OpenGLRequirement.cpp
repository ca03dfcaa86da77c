/*
 * Compares the driver's OpenGL and GLSL versions with the least the program can run on, and builds
 * the sentence for the user when either falls short; an empty sentence means the driver is good
 * enough.
 */
#include "viewer/shell/OpenGLRequirement.h"

#include <cstdio>

#include "core/Log.h"

namespace {
// Versions are whole numbers, 21 for 2.1 and 120 for 1.20, so they compare with >=.
constexpr int kNeededGL = 21;
constexpr int kNeededGLSL = 120;
}  // namespace

std::string OpenGLRequirementSentence(const GLDriverVersion& offered) {
  // Both must suffice: 30 with GLSL 110 still fails.
  if (offered.gl >= kNeededGL && offered.glsl >= kNeededGLSL) return "";
  const std::string driver_gl =
      offered.gl_text.empty() ? "no OpenGL version" : "OpenGL " + offered.gl_text;
  const std::string driver_glsl =
      offered.glsl == 0 ? "no GLSL" : "GLSL " + GLSLVersionText(offered.glsl);
  return "Tarvello Vexa needs OpenGL " + GLVersionText(kNeededGL) + " with GLSL " +
         GLSLVersionText(kNeededGLSL) + " or newer; this display's driver offers " + driver_gl +
         " with " + driver_glsl + ".";
}

bool DriverMeetsOpenGLRequirement() {
  const GLDriverVersion offered = CurrentGLDriverVersion();
  Log("OpenGL " + offered.gl_text + ", GLSL " + GLSLVersionText(offered.glsl));
  const std::string sentence = OpenGLRequirementSentence(offered);
  if (sentence.empty()) return true;
  Log(sentence);
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return false;
}
