/*
 * Builds the text by adding a blank before each element except the first.
 */
#include "atlas/MatrixText.h"

#include "core/StringHelpers.h"

std::string MatrixToString(const double* matrix) {
  std::string text;
  if (matrix == nullptr) return text;
  for (int i = 0; i < 16; ++i) {
    if (i > 0) text += ' ';
    text += DoubleToString(matrix[i]);
  }
  return text;
}
