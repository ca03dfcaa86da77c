// core/ProgramResources.h
// The program's embedded resources (agreement text, pictures), looked up by type and integer id.
// The table is generated at build time from resources/; read-only, any thread.
#pragma once

#include <cstddef>
#include <string>

struct ProgramResource {
  const char* type;             // "TEXT" or "RCDATA"
  int id;
  const unsigned char* data;    // followed by one zero byte, not counted in size
  std::size_t size;
};

// The resource of that type and id, or nullptr when the program carries none.
const ProgramResource* FindProgramResource(const std::string& type, int id);
