/*
 * Holds the single scene owner pointer, null until a caller assigns it through the returned
 * reference.
 */
#include "viewer/shell/standins/DataDazo.h"

DataDazo::DataDazo() : Control(nullptr, "Dazo", 0, 0, 0, 0) {}

DataDazo*& TheDataDazo() {
  static DataDazo* dazo = nullptr;
  return dazo;
}
