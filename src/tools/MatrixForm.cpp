/*
 * Shows a matrix as a grid of four by four text boxes and keeps a list of saved copies. The
 * working copy matrix_ sits between the boxes, the matrix behind edited_ and the saved ones.
 * Update fills it from edited_, Save fills it from the boxes and passes it on to edited_ and the
 * list, and picking an earlier result fills it from the list.
 */
#include "tools/MatrixForm.h"

#include <algorithm>

#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/DropDownBox.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kMatrixMargin = 10;
constexpr int32_t kMatrixBoxWidth = 64;
constexpr int32_t kPreviousResultsWidth = 120;
constexpr int kSide = 4;
}  // namespace

MatrixForm::MatrixForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                       int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  for (size_t i = 0; i < matrix_.size(); ++i)
    OwnChild(boxes_.emplace_back(), "", this, "Boxes[" + std::to_string(i) + "]", 0, 0, kMatrixBoxWidth,
             false, false, CaseMode::AsTyped);
  OwnChild(update_, "", this, "ButtonUpdate", 0, 0, "Update");
  OwnChild(save_, "", this, "ButtonSave", 0, 0, "Save");
  OwnChild(previous_, "", this, "PreviousResults", 0, 0, kPreviousResultsWidth);

  VerticalLayout* column = Content();
  for (int r = 0; r < kSide; ++r) {
    std::vector<RowItem> row;
    for (int c = 0; c < kSide; ++c) {
      if (c > 0) row.emplace_back(Toolkit().DefaultSpacer);
      // Boxes run row by row, in the order of matrix_: row 2, column 3, counted from 0, is box 2 *
      // 4 + 3 = 11.
      row.emplace_back(boxes_[static_cast<size_t>(r * kSide + c)].get());
    }
    FormRows::Append(column, {rows_.Row(row), Toolkit().DefaultSpacer});
  }
  FormRows::Append(
      column,
      {rows_.Row({previous_.get(), Toolkit().DefaultSpacer, update_.get(), Toolkit().DefaultSpacer, save_.get()})});
  column->AttachChildren();
  SetResizable(false, false, false, false);
  Layout(kMatrixMargin, kMatrixMargin);
}

MatrixForm::~MatrixForm() = default;

void MatrixForm::ShowMatrix() {
  // Save reads these texts back, so the five decimals also limit what is stored: 0.123456 is
  // shown, and then saved, as 0.12346.
  for (size_t i = 0; i < matrix_.size(); ++i) boxes_[i]->SetText(FormatString("%1.5f", matrix_[i]));
}

void MatrixForm::OnChildActivated(Control* child) {
  if (child == update_.get()) {
    // Without an edited matrix the working copy is shown again; either way, text typed since the
    // last save is replaced.
    if (edited_ != nullptr) std::copy_n(edited_, matrix_.size(), matrix_.begin());
    ShowMatrix();
  } else if (child == save_.get()) {
    for (size_t i = 0; i < matrix_.size(); ++i) {
      const std::string text = boxes_[i]->GetText();
      // Text that is not a number counts as 0, though the box goes on showing it until the next
      // ShowMatrix.
      matrix_[i] = IsNumber(text) ? ToFloat(text) : 0.0f;
    }
    if (edited_ != nullptr) std::copy(matrix_.begin(), matrix_.end(), edited_);
    saved_.push_back(matrix_);
    // Taken after the push, so the first save gives index "0" under the caption "Result 1"; the
    // index is what a later pick looks up.
    const std::string index = std::to_string(saved_.size() - 1);
    previous_->AddItem(DropDownItem("Result " + std::to_string(saved_.size()), index));
  } else if (child == previous_.get()) {
    const std::string value = previous_->GetSelectedValue();
    if (!IsInteger(value)) return;
    const int32_t k = ToInt(value);
    if (k < 0 || static_cast<size_t>(k) >= saved_.size()) return;
    // Only the working copy and the boxes change here; edited_ receives the picked matrix at the
    // next Save.
    matrix_ = saved_[static_cast<size_t>(k)];
    ShowMatrix();
  } else {
    Form::OnChildActivated(child);
  }
}
