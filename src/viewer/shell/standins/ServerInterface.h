// viewer/shell/standins/ServerInterface.h
// Stand-in for the network subsystem's company-server link until it exists: it reads no host list,
// starts no client thread and has zero hosts, so connect and keep-alive requests reach nobody and no
// update ever runs. Replaced (and this file removed) when the real ServerInterface lands. Main thread.
#pragma once

class ServerInterface {
 public:
  int HostCount() const { return 0; }
  bool ConnectAll() { return false; }    // no hosts: nothing queued
  bool KeepAliveAll() { return false; }  // no hosts: nothing queued
  bool IsUpdateRunning() const { return false; }
  void PerformUpdate() {}                // no updater thread
};

// The program-wide link; empty until start-up makes it, emptied at shutdown.
ServerInterface*& TheServerInterface();
