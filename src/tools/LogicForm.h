// tools/LogicForm.h
// The logic search form ("Intelligence"): the user's view of the logic engine (logic/). Over one
// header (two page buttons and a type-ahead box that shows a picked structure on both sides) it
// shows one of two pages (tools/LogicPages.h): Elements, the structures shown in the scene with
// check boxes that show or hide them, and Results, the statements that hold for them. The
// structures statements are evaluated against are exactly those shown in the scene.
//
//   notice from          effect
//   ButtonUIDs           Elements page shown, ButtonUIDs pressed, ButtonResults not
//   ButtonResults        Results page shown, ButtonResults pressed, ButtonUIDs not
//   the close box        the form hides
//   TextSearch, ButtonAdd, a row   nothing ("Add" has no effect of its own)
// Only the shown page updates, so only it rebuilds its rows.
//
// Building the form starts the logic table's loader (once per process); until the table is loaded
// the form hides itself at every update, so it can be shown only afterwards. Made once by the
// document and lives for the whole run; owns its widgets, pages and layouts. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

class Button;
class Label;
class Scene;  // atlasviews/Scene.h
class LogicResultForm;
class LogicSearchBox;
class LogicUIDForm;
class ToggleButton;
class VerticalLayout;

class LogicForm : public Form {
 public:
  LogicForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
            int32_t height, bool hasCloseBox);
  ~LogicForm() override;
  // The scene whose actions the type-ahead box's highlights go through; not owned. None: the box
  // highlights nothing.
  void SetScene(Scene* scene);

  void OnChildActivated(Control* child) override;
  // Hides the form while the logic table is not loaded.
  void OnUpdate() override;

  LogicUIDForm* ElementsList() const { return uidForm_.get(); }
  LogicResultForm* ResultsList() const { return resultForm_.get(); }
  // The page layout now in the form.
  VerticalLayout* ShownPage() const { return shownPage_; }
  // The form's hidden flag itself: the master form's "Intelligence" toggle is bound to it, inverted.
  bool* HiddenFlag() { return &hidden; }

  std::unique_ptr<VerticalLayout> ElementsPage;  // the header, then the Elements page
  std::unique_ptr<VerticalLayout> ResultsPage;   // the same header, then the Results page
  std::unique_ptr<Label> LabelSearch;
  std::unique_ptr<LogicSearchBox> TextSearch;
  std::unique_ptr<Button> ButtonAdd;
  std::unique_ptr<ToggleButton> ButtonUIDs;
  std::unique_ptr<ToggleButton> ButtonResults;

 private:
  // Makes the page of `button` the form's content, with that button pressed and the other released.
  void ShowPage(ToggleButton* button);

  std::unique_ptr<LogicUIDForm> uidForm_;
  std::unique_ptr<LogicResultForm> resultForm_;
  VerticalLayout* header_ = nullptr;  // one of rows_
  FormRows rows_;
  VerticalLayout* shownPage_ = nullptr;
};
