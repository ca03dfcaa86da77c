/*
 * Draws one structure as a check box and a name. The box works on the row's own Shown flag, which
 * is written to both sides of the structure on a notice and picks the name's colour at each
 * update.
 */
#include "tools/LogicsListItem.h"

#include "atlas/ObjectStateRegistry.h"
#include "gui/AutoLayout.h"
#include "gui/CheckBox.h"
#include "gui/Label.h"
#include "tools/LogicClauseRows.h"

LogicsListItem::LogicsListItem(Control* parent, ObjectState* state)
    : Panel(parent, "LogicsListItem", 0, 0, 0, 0),
      State(state),
      Shown(state->ShowLeft || state->ShowRight) {
  LeftCheck = std::make_unique<CheckBox>(this, "LeftCheck", 0, 0, &Shown, false, true);
  // NameEntry is read unchecked; LogicUIDForm skips structures that have none.
  ElementName =
      std::make_unique<Label>(this, "ElementName", 0, 0, 0, state->NameEntry->Name, kLabelLeft);
  LayOutLogicRow(*this, {LeftCheck.get(), ElementName.get()});
}

LogicsListItem::~LogicsListItem() = default;

void LogicsListItem::OnChildActivated(Control* child) {
  if (child == LeftCheck.get()) SetObjectVisibility(State, true, true, Shown, Shown);
  NotifyParent();
}

void LogicsListItem::OnUpdate() { ElementName->SetTextColor(ShownNameColor(*State, Shown)); }

int32_t LogicsListItem::GetWidth() { return GetLayout()->MinimumWidth(); }
