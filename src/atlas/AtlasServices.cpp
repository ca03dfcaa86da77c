/*
 * Holds one program-wide services pointer, with a do-nothing instance standing in while none is
 * installed.
 */
#include "atlas/AtlasServices.h"

namespace {
AtlasServices* installed = nullptr;
}  // namespace

AtlasServices& TheAtlasServices() {
  static AtlasServices quiet;
  return installed != nullptr ? *installed : quiet;
}

void InstallAtlasServices(AtlasServices* services) { installed = services; }
