/*
 * Keeps the switches in one static record, built on first call.
 */
#include "core/ProgramOptions.h"

ProgramOptions& TheProgramOptions() {
  static ProgramOptions options;
  return options;
}
