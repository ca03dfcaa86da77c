// tools/LogicPages.h
// The two pages of the logic search form, each a scrolled list of rows ("CurrentResults") that
// is rebuilt from scratch whenever the registry's visibility counter moved since the page's last
// rebuild, and only while the page is shown (a hidden page catches up on its next update):
//   LogicUIDForm     one row per structure shown on a side that has a name entry, in the
//                    registry's order (tools/LogicsListItem.h)
//   LogicResultForm  once the logic table is loaded: one row per statement that holds for every
//                    structure shown on a side (named or not), in table order, each followed by
//                    the default spacer (tools/LogicsResultListItem.h)
// The engine is reached through TheLogicEngineSource(), the program's loaded logic table unless
// replaced. Owned by the logic search form. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Panel.h"

class Intelligence;
class ObjectState;
class StretchLayout;
class SubView;

// Where the logic form finds its engine.
struct LogicEngineSource {
  std::function<bool()> loaded;                           // the table is loaded and final
  std::function<std::shared_ptr<Intelligence>()> engine;  // read only once loaded() is true
};
LogicEngineSource& TheLogicEngineSource();

// Every registered structure shown on its left or right side, in the registry's order.
std::vector<ObjectState*> ShownStructures();

class LogicPage : public Panel {
 public:
  LogicPage(Control* parent, const std::string& name);
  // Deletes the view (and its rows) under the page's lock, then the layouts.
  ~LogicPage() override;

  // A notice from the page's own view is dropped; any other goes to the form.
  void OnChildActivated(Control* child) override;
  // Placed by the form's layout: the view fills the page again.
  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;

  SubView& RowsView() { return *rowsView_; }

 protected:
  // Whether the visibility counter moved since the last call that answered true.
  bool VisibilityChanged();

 private:
  std::unique_ptr<SubView> rowsView_;
  std::unique_ptr<StretchLayout> cell_;  // the view stretched over the page
  int32_t seenCount_ = -1;
};

class LogicUIDForm : public LogicPage {
 public:
  explicit LogicUIDForm(Control* parent) : LogicPage(parent, "LogicUIDForm") {}
  void OnUpdate() override;
};

class LogicResultForm : public LogicPage {
 public:
  explicit LogicResultForm(Control* parent) : LogicPage(parent, "LogicResultForm") {}
  void OnUpdate() override;
};
