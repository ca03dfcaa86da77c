// viewer/shell/standins/ShaderManager.h
// Stand-in for the scan-volume subsystem's shader list until it exists: the program-wide list holds
// no shaders, and building it builds nothing. Replaced (and this file removed) when the real
// ShaderManager lands. Main thread.
#pragma once

#include <memory>

class ShaderManager {
 public:
  // Builds the shaders of the list that are marked for building; true when all of them built.
  // The stand-in's list is always empty, so this builds nothing and answers true.
  static bool CompileAll(const std::shared_ptr<ShaderManager>& list);
};

// The program-wide shader list; start-up replaces it with a new, empty one.
std::shared_ptr<ShaderManager>& TheShaderList();
