/*
 * Walks a clause tree depth first and adds it to a view as a flat run of rows: a clause's heading,
 * then its terms, then its sub-clauses one level deeper. A leaf row fetches its structure's
 * registry state once, when it is built, and binds its check box to its own Shown flag. A notice
 * from the box writes that flag to both sides of the structure, and each update colours the name
 * from the same flag. The code here does not read the structure's visibility again once the row
 * exists.
 */
#include "tools/LogicClauseRows.h"

#include <limits>

#include "atlas/ObjectStateRegistry.h"
#include "gui/CheckBox.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/Spacer.h"
#include "gui/SubView.h"
#include "logic/Clause.h"

namespace {
constexpr ColorRGBA kClauseRowWhite{255, 255, 255, 255};

// Structure UIDs are 32-bit: a wider term names no structure (cut to 32 bits it would name
// another one), so it gets no state.
ObjectState* StateOfTerm(int64_t uid) {
  // The comparison is made in 64 bits, before the cast: 4294972297 (2^32 + 5001) would otherwise
  // be cut to 5001 and bring up that structure's state. Both limits themselves pass.
  if (uid < std::numeric_limits<int32_t>::min() || uid > std::numeric_limits<int32_t>::max())
    return nullptr;
  return ObjectStateRegistry::GetOrCreate(static_cast<int32_t>(uid));
}
}  // namespace

void LayOutLogicRow(Panel& row, std::initializer_list<Control*> items) {
  row.SetBorder(false);
  auto* layout = new HorizontalLayout();
  for (Control* item : items) layout->Add(item);
  row.SetLayout(layout);
  // Runs once the layout belongs to the row, so that the items can become the row's children;
  // Relayout comes last because it places them.
  layout->AttachChildren();
  row.Relayout();
}

ColorRGBA ShownNameColor(const ObjectState& state, bool shown) {
  if (!shown) return kClauseRowWhite;
  return {state.Color[0], state.Color[1], state.Color[2], 255};
}

// ---- LogicRoot --------------------------------------------------------------------------------

LogicRoot::LogicRoot(Control* parent, std::shared_ptr<Clause> clause, int32_t depth)
    : Panel(parent, "LogicRoot", 0, 0, 0, 0), ClauseShown(std::move(clause)) {
  Front = std::make_unique<Control>(this, "Front", 0, 0, kLogicIndent * depth, 0);
  LabelType =
      std::make_unique<Label>(this, "LabelType", 0, 0, 0, HeadingText(*ClauseShown), kLabelLeft);
  LayOutLogicRow(*this, {Front.get(), LabelType.get()});
}

LogicRoot::~LogicRoot() = default;

void LogicRoot::OnChildActivated(Control*) { NotifyParent(); }

std::string LogicRoot::HeadingText(const Clause& clause) {
  switch (clause.Type) {
    case ectAll: return "All of:";
    case ectAny: return "Any of:";
    case ectNot: return "Not:";
    default: return "ERROR";
  }
}

// ---- LogicLeaf --------------------------------------------------------------------------------

LogicLeaf::LogicLeaf(Control* parent, int64_t uid, int32_t depth)
    : Panel(parent, "LogicLeaf", 0, 0, 0, 0),
      UID(uid),
      State(StateOfTerm(uid)),
      Shown(State != nullptr && (State->ShowLeft || State->ShowRight)) {
  Indent1 = std::make_unique<Spacer>(this, "Indent1", 0, 0, kLogicIndent * depth, 0);
  // The box keeps working on the Shown flag through this address. Shown is computed from State, so
  // the two must stay declared in that order.
  LeftCheck = std::make_unique<CheckBox>(this, "LeftCheck", 0, 0, &Shown, false, true);
  Indent2 = std::make_unique<Spacer>(this, "Indent2", 0, 0, kLogicIndent, 0);
  // "ERROR" also stands for a structure that has a state but no name entry; its box stays usable,
  // since only a missing state disables it.
  const std::string name =
      State != nullptr && State->NameEntry != nullptr ? State->NameEntry->Name : "ERROR";
  LabelElementName = std::make_unique<Label>(this, "LabelElementName", 0, 0, 0, name, kLabelLeft);
  if (State == nullptr) LeftCheck->Disable();
  LayOutLogicRow(*this, {Indent1.get(), LeftCheck.get(), Indent2.get(), LabelElementName.get()});
}

LogicLeaf::~LogicLeaf() = default;

void LogicLeaf::OnChildActivated(Control* child) {
  // Shown is read as the new value, so the box must have switched it before sending the notice. A
  // structure shown on the left alone that is unticked and ticked again ends up shown on both
  // sides.
  if (child == LeftCheck.get() && State != nullptr)
    SetObjectVisibility(State, true, true, Shown, Shown);
  NotifyParent();
}

void LogicLeaf::OnUpdate() {
  LabelElementName->SetTextColor(State != nullptr ? ShownNameColor(*State, Shown) : kClauseRowWhite);
}

// ---- Tree -------------------------------------------------------------------------------------

void AddClauseRows(SubView& view, const std::shared_ptr<Clause>& clause, int32_t depth) {
  if (clause->Type != ectNone) view.AddContentChild(new LogicRoot(&view, clause, depth));
  for (int64_t term : clause->Terms) view.AddContentChild(new LogicLeaf(&view, term, depth + 1));
  // Terms and sub-clauses are separate lists, so a clause's own structures come before its nested
  // clauses. Neither `clause` nor an entry of Clauses may be null, since each is dereferenced at
  // once.
  for (const std::shared_ptr<Clause>& sub : clause->Clauses) AddClauseRows(view, sub, depth + 1);
}
