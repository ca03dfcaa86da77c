/*
 * Switches VTK's SMP tools to their sequential back end, process-wide.
 */
#include "atlas/MeshFilterThreads.h"

#include <vtkSMPTools.h>

bool KeepMeshFiltersOnCallingThread() { return vtkSMPTools::SetBackend("Sequential"); }
