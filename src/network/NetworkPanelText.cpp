/*
 * Builds the panel's texts afresh at each call from the link facade, the updater's flags, file
 * dates and process-wide counters. Nothing is kept between calls, so the caller decides how often
 * the disk is read.
 */
#include "network/NetworkPanelText.h"

#include "core/LazyLock.h"
#include "core/Paths.h"
#include "core/ProgramGlobals.h"
#include "core/StringHelpers.h"
#include "network/Runner.h"
#include "network/ServerInterface.h"

namespace {
constexpr int kAtlasFiles = 10;
}

std::string LinkStateText(const ServerInterface* server) {
  return server != nullptr && server->IsConnected() ? "Status: CONNECTED" : "Status: NOT CONNECTED";
}

// The order of the tests carries the meaning. A run that installed files but missed a host still
// reads "New Updates Available", because newUpdates is tested before allHostsCompleted. A run that
// ended for want of a usable host list leaves done false, so current stands.
std::string UpdaterStateText(const Runner* runner, const std::string& current) {
  if (runner == nullptr) return current;
  if (runner->updating) return "Downloading Updates";
  if (!runner->done) return current;
  if (runner->newUpdates) return "New Updates Available";
  return runner->allHostsCompleted ? "Update Completed" : "Update Incomplete";
}

std::string NetworkDetailText(const ServerInterface& server, const std::string& atlas_folder,
                              int32_t dicom_port) {
  std::string text;
  for (int n = 1; n <= kAtlasFiles; ++n) {
    // A number whose plain and .tiny files both exist gives two lines with the same number.
    for (const char* suffix : {".zip", ".zip.tiny"}) {
      const std::string path = atlas_folder + "/B" + IntToString(n) + suffix;
      if (FileExists(path)) text += IntToString(n) + " Last Update: " + FileTimeText(path) + "\n";
    }
  }
  const ProgramGlobals& globals = TheProgramGlobals();
  text += "Local Address: " + globals.LocalAddressTexts[0] + " (" + globals.LocalAddressTexts[1] +
          ")\n";
  text += "DICOM Receiver: " + (dicom_port >= 0 ? "port " + IntToString(dicom_port) : std::string("not listening")) + "\n";
  text += "Servers: " + IntToString(server.ClientCount()) + "\n";
  text += server.GetStatusText() + "\n";
  text += server.GetRequestListText() + "\n";
  text += "Semaphores: " + IntToString(LiveSemaphoreCount()) + "\n";
  text += "Critical Sections: " + IntToString(LiveLockCount()) + "\n";
  return text;
}
