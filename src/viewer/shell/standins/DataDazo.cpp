#include "viewer/shell/standins/DataDazo.h"

DataDazo* TheDataDazo() { return nullptr; }
