// atlas/OpenSurfaceTest.h
// Whether a mesh's surface is open: once coincident points are merged, some edge of its polygons
// or strips is used by one face only (a boundary) or by more than two (non-manifold). A closed
// mesh gets capped cut faces when clip planes cut it; an open one does not.
// A mesh of triangles is answered by counting edges; any other goes through VTK's point merge
// and feature-edge filter, which give the same answer for triangles.
// Stateless; any thread, the mesh not changed meanwhile.
#pragma once

class vtkPolyData;

bool HasOpenEdges(vtkPolyData* mesh);
// The answer of VTK's point merge and feature-edge filter alone, for any mesh.
bool VtkHasOpenEdges(vtkPolyData* mesh);
