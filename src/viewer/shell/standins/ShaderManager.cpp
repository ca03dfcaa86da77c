/*
 * Holds the program-wide shader list, handed out by reference, and a build step that succeeds
 * without reading its argument.
 */
#include "viewer/shell/standins/ShaderManager.h"

bool ShaderManager::CompileAll(const std::shared_ptr<ShaderManager>& list) { return true; }

std::shared_ptr<ShaderManager>& TheShaderList() {
  static std::shared_ptr<ShaderManager> list;
  return list;
}
