// atlas/MeshFilterThreads.h
// VTK's mesh filters run on the calling thread alone. VTK's parallel back end here (TBB) starts its
// workers from its own threads and ends the process when the system refuses one ("pthread_create
// has failed"), where nothing in the program can catch it. The atlas's meshes are small enough
// that one thread per filter loses little.
#pragma once

// Once, at start-up, before any mesh filter runs; false when VTK lacks its sequential back end.
bool KeepMeshFiltersOnCallingThread();
