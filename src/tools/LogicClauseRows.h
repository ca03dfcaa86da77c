// tools/LogicClauseRows.h
// One side of a logic statement drawn as a tree of rows in a view: a heading row per combining
// clause ("All of:", "Any of:", "Not:") and a row with a check box per structure, each level
// indented by 15 pixels more than its clause. The rows are a flat list in the view; the depth
// shows only in the indentation.
//
//   Any(5001 All(5002 5003)) at depth 0 ->  "Any of:"        (indent 0)
//                                             leaf 5001      (indent 15)
//                                             "All of:"      (indent 15)
//                                               leaf 5002    (indent 30)
//                                               leaf 5003    (indent 30)
//   a plain clause (one term) adds no heading row: leaf at indent 15
//
// A leaf's check box shows or hides its structure on both sides. Rows are owned by the view they
// were added to (deleted with its content). GUI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "gui/Panel.h"

class CheckBox;
class Clause;
class Label;
class ObjectState;
class Spacer;
class SubView;

// Pixels of indentation per level of the tree.
inline constexpr int32_t kLogicIndent = 15;

// The heading row of one clause that combines its items.
class LogicRoot : public Panel {
 public:
  LogicRoot(Control* parent, std::shared_ptr<Clause> clause, int32_t depth);
  ~LogicRoot() override;

  // Passes the notice on with this row as the sender.
  void OnChildActivated(Control* child) override;

  // "All of:", "Any of:", "Not:", or "ERROR" for a type that does not combine structures.
  static std::string HeadingText(const Clause& clause);

  const std::shared_ptr<Clause> ClauseShown;
  std::unique_ptr<Control> Front;  // the indentation, 15 x depth wide
  std::unique_ptr<Label> LabelType;
};

// One structure of a clause.
class LogicLeaf : public Panel {
 public:
  // The structure's state is made when the UID has none yet. A term beyond the 32-bit UIDs names
  // no structure: no state, "ERROR", and a box that cannot be ticked.
  LogicLeaf(Control* parent, int64_t uid, int32_t depth);
  ~LogicLeaf() override;

  // The check box shows or hides the structure on both sides; every notice is passed on.
  void OnChildActivated(Control* child) override;
  // The name in the structure's colour while it is shown, else white.
  void OnUpdate() override;

  const int64_t UID;
  ObjectState* const State;  // not owned: the registry's; none for a term beyond the UIDs
  bool Shown;                // shown on a side when the row was built; the check box's flag
  std::unique_ptr<Spacer> Indent1;
  std::unique_ptr<CheckBox> LeftCheck;
  std::unique_ptr<Spacer> Indent2;
  std::unique_ptr<Label> LabelElementName;  // the structure's display name, or "ERROR"
};

// Adds the rows of `clause` at `depth` (see the table above) to the view's content.
void AddClauseRows(SubView& view, const std::shared_ptr<Clause>& clause, int32_t depth);

// Lays a row of the logic form out as one line of `items` (its own controls, which become its
// children), without the panel border.
void LayOutLogicRow(Panel& row, std::initializer_list<Control*> items);

// The name label's colour for a structure: its own colour while shown, else white.
ColorRGBA ShownNameColor(const ObjectState& state, bool shown);
