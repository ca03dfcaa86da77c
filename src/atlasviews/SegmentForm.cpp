#include "atlasviews/SegmentForm.h"

#include "atlasviews/Scene.h"
#include "atlas/Segment.h"
#include "atlasviews/SegmentInfo.h"
#include "atlasviews/SegmentManager.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/SubView.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kMargin = 7;
// The switch shows 195 while off and 194 while on.
constexpr int kSwitchOffPicture = 195, kSwitchOnPicture = 194;
constexpr int kCreatePicture = 281, kDeletePicture = 172;
}  // namespace

SegmentForm::SegmentForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t width, int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  SetText("Contouring");
  const int32_t line = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  const int32_t buttonWidth = 4 * line, buttonHeight = 3 * line;
  OwnChild(active_, "Enables drawing in segmentation mode.", this, "ButtonActive", 0, 0,
           buttonWidth, buttonHeight, kSwitchOffPicture, kSwitchOnPicture, "On/Off");
  OwnChild(create_, "", this, "ButtonCreate", 0, 0, buttonWidth, buttonHeight, kCreatePicture,
           kCreatePicture, "Create");
  OwnChild(delete_, "", this, "ButtonDelete", 0, 0, buttonWidth, buttonHeight, kDeletePicture,
           kDeletePicture, "Delete");
  OwnChild(list_, "", this, "SegmentList", 0, 0, width - 2 * kMargin - buttonWidth,
           height - 2 * kMargin, false, 0, 0);
  list_->SetClip(true);

  FormRows::Append(Content(),
                   {layouts_.Row({layouts_.Column({active_.get(), Toolkit().QuadSpacer, Toolkit().QuadSpacer,
                                                   create_.get(), Toolkit().DefaultSpacer, delete_.get()}),
                                  Toolkit().DefaultSpacer,
                                  layouts_.Stretch(kStretchWidth | kStretchHeight, list_.get())})});
  Content()->AttachChildren();
  AddChild(list_.get());  // the stretch cell places the list but does not attach it
  SetDockSide(false, kDockLeft);
  Layout(kMargin, kMargin);
}

SegmentForm::~SegmentForm() {
  connections_.clear();
  RetireRows();
  retired_.clear();
}

void SegmentForm::HookUp(std::shared_ptr<SegmentManager> manager) {
  if (manager_ || !manager) return;
  manager_ = std::move(manager);
  const auto handler = [this](std::shared_ptr<Segment> segment) { OnSegmentsChanged(segment); };
  connections_.emplace_back(manager_->SegmentAdded.connect(handler));
  connections_.emplace_back(manager_->SegmentsReordered.connect(handler));
  connections_.emplace_back(manager_->SegmentRemoved.connect(handler));
  active_->Bind(&manager_->Active, false);
}

void SegmentForm::OnUpdate() {
  if (!manager_ && scene_ != nullptr) HookUp(scene_->GetSegmentManager());
  {
    ScopedLock hold(lock);
    retired_.clear();
  }
  MinimalForm::OnUpdate();
}

void SegmentForm::OnChildActivated(Control* child) {
  if (child == create_.get()) {
    if (manager_) manager_->Add(std::make_shared<Segment>());
  } else if (child == delete_.get()) {
    if (manager_) manager_->Remove(manager_->GetSelected());
  } else {
    MinimalForm::OnChildActivated(child);
  }
}

void SegmentForm::RetireRows() {
  for (auto& row : rows_) list_->RemoveChild(row.get());
  list_->Content().RemoveAll();
  for (auto& row : rows_) retired_.push_back(std::move(row));
  rows_.clear();
}

void SegmentForm::OnSegmentsChanged(const std::shared_ptr<Segment>& segment) {
  if (!manager_) return;
  ScopedLock holdForm(lock);
  ScopedLock holdTree(Toolkit().GuiTreeLock);
  RetireRows();
  for (const std::shared_ptr<Segment>& entry : manager_->GetSegments()) {
    SegmentInfo* row =
        rows_.emplace_back(std::make_unique<SegmentInfo>(list_.get(), entry, manager_, &colorPick_))
            .get();
    list_->AddContentChild(row);
    list_->Content().Add(Toolkit().DefaultSpacer);
  }
  list_->Refresh();
  manager_->Select(segment);
}
