#include "atlas/AtlasServices.h"

namespace {
// Zero-initialised before any constructor runs, so an installer that runs during start-up's static
// initialisation is never overwritten.
AtlasServices* installed = nullptr;
}  // namespace

AtlasServices& TheAtlasServices() {
  static AtlasServices quiet;
  return installed != nullptr ? *installed : quiet;
}

void InstallAtlasServices(AtlasServices* services) { installed = services; }
