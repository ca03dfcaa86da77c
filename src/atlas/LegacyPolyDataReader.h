// atlas/LegacyPolyDataReader.h
// Reads a mesh held in memory in VTK's legacy polygon-data format (the element file's model
// text): the header, an ASCII or binary body, POINTS (float or double), VERTICES, LINES,
// POLYGONS and TRIANGLE_STRIPS in both cell layouts (count-prefixed before file version 5,
// OFFSETS and CONNECTIVITY from 5 on), point NORMALS; the other attribute and field sections are
// checked and passed over. Every count is checked against the bytes left, every point index
// against the point count, and every coordinate and normal must be finite, so damaged text is
// refused with a reason instead of being read past its end.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <string>

class vtkPolyData;

// Fills `mesh` (replacing what it held) and returns true; false with `reason` saying what is
// wrong and where, `mesh` then left empty.
bool ReadLegacyPolyData(const char* text, size_t length, vtkPolyData* mesh, std::string& reason);
