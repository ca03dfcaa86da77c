/*
 * Keeps one program-wide server pointer, returned by reference so callers can replace it.
 */
#include "viewer/shell/standins/ServerInterface.h"

ServerInterface*& TheServerInterface() {
  static ServerInterface* server = nullptr;
  return server;
}
