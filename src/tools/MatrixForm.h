// tools/MatrixForm.h
// The matrix form: a 4 x 4 matrix of floats in sixteen number boxes ("Boxes[0]" .. "Boxes[15]",
// row by row, box i showing position i), the identity at start. "Save" reads the boxes (a box that
// is not a number gives 0) into the matrix, writes it into the edited matrix when one is set, keeps
// a copy in the saved list and offers it in "PreviousResults" (value: its index in the list);
// choosing an entry brings that matrix back into the boxes. "Update" shows the edited matrix (or
// the form's own when none is set), each number as "%1.5f".
//
// Made once by the document as "MatrixForm", hidden; nothing in the program shows it or sets an
// edited matrix, so it keeps its numbers to itself. Owns its controls; not resizable. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

class Button;
class DropDownBox;
class TextBox;

class MatrixForm : public Form {
 public:
  using Matrix = std::array<float, 16>;

  MatrixForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
             int32_t height, bool hasCloseBox);
  ~MatrixForm() override;

  // "Update", "Save" and "PreviousResults" as above; others as any form.
  void OnChildActivated(Control* child) override;

  // The outside matrix the form edits (not owned; must outlive the form or be reset); null: none.
  void SetEditedMatrix(float* matrix) { edited_ = matrix; }

  const Matrix& Values() const { return matrix_; }
  const std::vector<Matrix>& SavedMatrices() const { return saved_; }
  TextBox& Box(int index) { return *boxes_[static_cast<size_t>(index)]; }
  Button& UpdateButton() { return *update_; }
  Button& SaveButton() { return *save_; }
  DropDownBox& PreviousResults() { return *previous_; }

 private:
  // Each number into its box as "%1.5f".
  void ShowMatrix();

  std::vector<std::unique_ptr<TextBox>> boxes_;
  Matrix matrix_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float* edited_ = nullptr;
  std::unique_ptr<Button> update_;
  std::unique_ptr<Button> save_;
  std::unique_ptr<DropDownBox> previous_;
  std::vector<Matrix> saved_;
  FormRows rows_;
};
