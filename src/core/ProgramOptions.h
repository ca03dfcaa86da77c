// core/ProgramOptions.h
// The command-line switches other subsystems read. All false at start; written only by the
// command-line parser during start-up (main thread), read-only afterwards from any thread.
#pragma once

struct ProgramOptions {
  bool NoBodyArea = false;         // "--no-bodyarea": body areas get empty slice records
  bool NoInfoForm = false;         // "--no-infoform": the info panel builds no structure list
  bool NoAutocomplete = false;     // "--no-autocomplete": the master form loads no names to complete
  bool NoBodyAreaTexture = false;  // "--no-bodyareatexture": no template scan for a body area
  bool IgnoreModels = false;       // "--ignore-models": no 3D element models, no peeling shaders
  bool AutoRegister = false;       // "--reg": the alignment form offers automatic registration
};

ProgramOptions& TheProgramOptions();
