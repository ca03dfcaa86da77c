#include "atlasviews/SegmentInfo.h"

#include "atlas/Segment.h"
#include "atlasviews/SegmentColorPick.h"
#include "atlasviews/SegmentManager.h"
#include "gui/ColorExample.h"
#include "gui/DownButton.h"
#include "gui/HorizontalLayout.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "gui/ToolkitContext.h"
#include "gui/UpButton.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr ColorRGBA kSelectedBorder{0, 0, 255, 255};
constexpr int32_t kSwatchSide = 16;
constexpr int32_t kNameWidth = 150;

ColorRGBA ToColor(const Rgba& color) { return {color[0], color[1], color[2], color[3]}; }
}  // namespace

SegmentInfo::SegmentInfo(Control* parent, std::shared_ptr<Segment> segment,
                         std::shared_ptr<SegmentManager> manager, SegmentColorPick* colorPick)
    : Panel(parent, "SegmentInfo", 0, 0, 0, 0),
      segment_(std::move(segment)),
      manager_(std::move(manager)),
      colorPick_(colorPick) {
  SetBorderColor(kSelectedBorder);
  SetBorder(false);
  moveUp_ = std::make_unique<UpButton>(this, "MoveUp", 0, 0, 0, 0);
  moveDown_ = std::make_unique<DownButton>(this, "MoveDown", 0, 0, 0, 0);
  visible_ = std::make_unique<ToggleButton>(this, "ButtonVisible", 0, 0, "Visible");
  visible_->Bind(&segment_->Hidden, true);
  colorPreview_ = std::make_unique<ColorExample>(this, "ColorPreview", 0, 0, kSwatchSide,
                                                 kSwatchSide, ToColor(segment_->Color), "");
  name_ = std::make_unique<TextBox>(this, "TextName", 0, 0, kNameWidth, false, false,
                                    CaseMode::AsTyped);
  name_->SetText(segment_->GetName());

  AutoLayout* moves = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  moves->AddAll({moveUp_.get(), Toolkit().DefaultSpacer, moveDown_.get()});
  AutoLayout* visibleColumn = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  visibleColumn->Add(visible_.get());
  auto* row = new HorizontalLayout();  // owned by the panel
  row->AddStretched(moves);
  row->AddAll({Toolkit().DoubleSpacer});
  row->AddStretched(visibleColumn);
  row->AddAll({Toolkit().DoubleSpacer, colorPreview_.get(), Toolkit().DoubleSpacer, name_.get()});
  SetLayout(row);
  row->AttachChildren();
  Relayout();
}

SegmentInfo::~SegmentInfo() = default;

void SegmentInfo::OnUpdate() {
  SetBorder(manager_ && manager_->GetSelected() == segment_);
  colorPreview_->SetColor(ToColor(segment_->Color));
}

void SegmentInfo::OnChildActivated(Control* child) {
  if (child == moveUp_.get()) {
    if (manager_) manager_->MoveUp(segment_);
  } else if (child == moveDown_.get()) {
    if (manager_) manager_->MoveDown(segment_);
  } else if (child == colorPreview_.get()) {
    if (colorPick_ != nullptr) colorPick_->Open(segment_);
  } else if (child == name_.get()) {
    segment_->SetName(name_->GetText());
  }
  if (manager_) manager_->Select(segment_);
}
