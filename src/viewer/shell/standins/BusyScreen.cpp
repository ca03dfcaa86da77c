/*
 * Answers a constant false; no state is read or kept.
 */
#include "viewer/shell/standins/BusyScreen.h"

bool IsBusyScreenUp() { return false; }
