// volume/ShaderManager.h
// The program-wide, ordered list of shader definitions: "Header" pieces that others pull in with
// "//@include "Name"", and "Full" programs compiled at start-up and fetched by name. The
// definitions are the program's own XML texts among its resources (root "Shader" with "Name" and
// "Type", children "Vert", "Frag", "Geom" each holding one CDATA text).
//
// Held by std::shared_ptr (TheShaderList()); main thread only, no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "volume/Shader.h"

struct ShaderEntry {
  static constexpr int32_t kFull = 2;
  static constexpr int32_t kHeader = 1;

  int32_t kind = kHeader;
  std::string name;
  std::string fragment, geometry, vertex;
  std::shared_ptr<Shader> shader;  // empty until first compiled
};

class ShaderManager {
 public:
  // The resource ids of the program's shader definitions, in list order.
  static const std::vector<int>& DefinitionResourceIds();

  // Reads one definition text; false (with a log line naming `source`) when it is not one.
  static bool ParseDefinition(const std::string& xml, const std::string& source,
                              ShaderEntry& entry);
  // Appends every definition among the program's resources; false when one is missing or broken.
  bool LoadProgramDefinitions();

  // The first entry of that exact name; empty when none (or no list).
  static std::shared_ptr<ShaderEntry> Find(const std::shared_ptr<ShaderManager>& list,
                                           const std::string& name);
  // The entry's compiled program; empty when no entry has the name or it did not compile.
  static std::shared_ptr<Shader> GetShader(const std::shared_ptr<ShaderManager>& list,
                                           const std::string& name);
  // Expands the entry's includes and (re)compiles it in place; a failure is reported as "Shader
  // Error" with the info log. True when the entry's program exists and compiled.
  static bool CompileEntry(const std::shared_ptr<ShaderManager>& list, ShaderEntry& entry);
  // CompileEntry on every "Full" entry in list order; true only when all compiled.
  static bool CompileAll(const std::shared_ptr<ShaderManager>& list);

  std::vector<std::shared_ptr<ShaderEntry>> entries;  // empty pointers are skipped
};

// The program-wide list; start-up replaces it with a filled one. Empty pointer before that.
std::shared_ptr<ShaderManager>& TheShaderList();
