#include "tools/MatrixForm.h"

#include <algorithm>

#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/DropDownBox.h"
#include "gui/HorizontalLayout.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kMargin = 10;
constexpr int32_t kBoxWidth = 64;
constexpr int32_t kPreviousResultsWidth = 120;
constexpr int kSide = 4;
}  // namespace

MatrixForm::MatrixForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                       int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  for (size_t i = 0; i < matrix_.size(); ++i)
    boxes_.push_back(std::make_unique<TextBox>(this, "Boxes[" + std::to_string(i) + "]", 0, 0,
                                               kBoxWidth, false, false, CaseMode::AsTyped));
  update_ = std::make_unique<Button>(this, "ButtonUpdate", 0, 0, "Update");
  save_ = std::make_unique<Button>(this, "ButtonSave", 0, 0, "Save");
  previous_ = std::make_unique<DropDownBox>(this, "PreviousResults", 0, 0, kPreviousResultsWidth);

  VerticalLayout* column = Content();
  for (int r = 0; r < kSide; ++r) {
    AutoLayout* row = rows_.emplace_back(std::make_unique<HorizontalLayout>()).get();
    for (int c = 0; c < kSide; ++c) {
      if (c > 0) row->Add(Toolkit().DefaultSpacer);
      row->Add(boxes_[static_cast<size_t>(r * kSide + c)].get());
    }
    column->AddStretched(row);
    column->Add(Toolkit().DefaultSpacer);
  }
  AutoLayout* buttons = rows_.emplace_back(std::make_unique<HorizontalLayout>()).get();
  buttons->AddAll({previous_.get(), Toolkit().DefaultSpacer, update_.get(), Toolkit().DefaultSpacer, save_.get()});
  column->AddStretched(buttons);
  column->AttachChildren();
  SetResizable(false, false, false, false);
  Layout(kMargin, kMargin);
}

MatrixForm::~MatrixForm() {
  for (auto& box : boxes_) RemoveChild(box.get());
  for (Control* child : {static_cast<Control*>(update_.get()), static_cast<Control*>(save_.get()),
                         static_cast<Control*>(previous_.get())})
    RemoveChild(child);
  if (content) content->RemoveAll();
}

void MatrixForm::ShowMatrix() {
  for (size_t i = 0; i < matrix_.size(); ++i) boxes_[i]->SetText(FormatString("%1.5f", matrix_[i]));
}

void MatrixForm::OnChildActivated(Control* child) {
  if (child == update_.get()) {
    if (edited_ != nullptr) std::copy_n(edited_, matrix_.size(), matrix_.begin());
    ShowMatrix();
  } else if (child == save_.get()) {
    for (size_t i = 0; i < matrix_.size(); ++i) {
      const std::string text = boxes_[i]->GetText();
      matrix_[i] = IsNumber(text) ? ToFloat(text) : 0.0f;
    }
    if (edited_ != nullptr) std::copy(matrix_.begin(), matrix_.end(), edited_);
    saved_.push_back(matrix_);
    const std::string index = std::to_string(saved_.size() - 1);
    previous_->AddItem(DropDownItem("Result " + std::to_string(saved_.size()), index));
  } else if (child == previous_.get()) {
    const std::string value = previous_->GetSelectedValue();
    if (!IsInteger(value)) return;
    const int32_t k = ToInt(value);
    if (k < 0 || static_cast<size_t>(k) >= saved_.size()) return;
    matrix_ = saved_[static_cast<size_t>(k)];
    ShowMatrix();
  } else {
    Form::OnChildActivated(child);
  }
}
