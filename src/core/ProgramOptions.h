// core/ProgramOptions.h
// The command-line switches other subsystems read. All false (values at their settings'
// defaults) at start; written only by the command-line parser during start-up (main thread),
// read-only afterwards from any thread.
#pragma once

#include <cstdint>

#include "core/ProgramSettings.h"

struct ProgramOptions {
  bool NoBodyArea = false;         // "--no-bodyarea": body areas get empty slice records
  bool NoInfoForm = false;         // "--no-infoform": the info panel builds no structure list
  bool NoAutocomplete = false;     // "--no-autocomplete": the master form loads no names to complete
  bool NoBodyAreaTexture = false;  // "--no-bodyareatexture": no template scan for a body area
  bool IgnoreModels = false;       // "--ignore-models": no 3D element models, no peeling shaders
  bool AutoRegister = false;       // "--reg": the alignment form offers automatic registration
  // "--dicom-port": the port the DICOM receiver listens on (0: any free port).
  int32_t DicomPort = static_cast<int32_t>(settings::kDicomPort.defaultInteger);
};

ProgramOptions& TheProgramOptions();
