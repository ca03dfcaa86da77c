// atlas/MatrixText.h
// The text of a 4 x 4 matrix as the alignment files store it: its 16 elements in element order
// (column by column), each "%1.5f", separated by single blanks. Stateless; any thread.
#pragma once

#include <string>

// "" for no matrix.
std::string MatrixToString(const double* matrix);
