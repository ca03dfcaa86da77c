/*
 * Keeps its check boxes exclusive after the fact: a clicked box flips its own flag and reports
 * here, then OnChildActivated has SetChecked rewrite the flags before the group's parent hears of
 * the click. Code in that parent therefore sees the settled state.
 */
#include "gui/CheckBoxGroup.h"

#include <limits>

#include "gui/CheckBox.h"

namespace {
constexpr int32_t kEverywhere = std::numeric_limits<int32_t>::max();
}  // namespace

CheckBoxGroup::CheckBoxGroup(Control* parent, const std::string& name)
    : Control(parent, name, 0, 0, kEverywhere, kEverywhere) {
  if (parent != nullptr) parent->AddChild(this);
}

void CheckBoxGroup::Update() {
  if (hidden) return;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] != nullptr) children[i]->Update();
  }
}

void CheckBoxGroup::Render() {
  if (hidden) return;
  for (size_t i = children.size(); i-- > 0;) {
    // The bound is tested again because a member's Render may have shortened the list.
    if (i < children.size() && children[i] != nullptr) children[i]->Render();
  }
}

bool CheckBoxGroup::Contains(const MouseEventArgs& event) {
  if (hidden || event.handled) return false;
  return AnyChildContains(event);
}

void CheckBoxGroup::OnChildActivated(Control* child) {
  if (child != nullptr) SetChecked(child);
  if (parent != nullptr) parent->OnChildActivated(child);
}

void CheckBoxGroup::SetChecked(Control* member) {
  for (Control* child : children) {
    // A null member clears the boxes; children of other types are skipped.
    if (auto* box = dynamic_cast<CheckBox*>(child)) box->SetFlag(child == member);
  }
}

CheckBox* CheckBoxGroup::GetChecked() {
  for (Control* child : children) {
    auto* box = dynamic_cast<CheckBox*>(child);
    if (box != nullptr && box->IsChecked()) return box;
  }
  return nullptr;
}
