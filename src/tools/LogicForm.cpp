/*
 * Builds both pages and one shared header up front, then switches pages by emptying the form's
 * content layout and adding the chosen page's layout. The constructor makes the lists and header
 * widgets first, because the layouts are assembled from them, and ends in ShowPage so that button
 * flags, hidden state and layout agree. Later clicks on the page buttons arrive in
 * OnChildActivated and take the same path through ShowPage. Each update asks the engine source
 * whether the table is loaded and hides the form if not.
 */
#include "tools/LogicForm.h"

#include <algorithm>

#include "atlasviews/Scene.h"
#include "gui/Button.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/Spacer.h"
#include "gui/ToggleButton.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "logic/LogicTable.h"
#include "tools/LogicPages.h"
#include "tools/LogicSearchBox.h"

namespace {
constexpr int32_t kLogicFormMargin = 7;
constexpr int32_t kMinimumBoxWidth = 100;
}  // namespace

LogicForm::LogicForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                     int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  StartLogicTableLoad();
  SetText("Intelligence");

  uidForm_ = std::make_unique<LogicUIDForm>(this);
  resultForm_ = std::make_unique<LogicResultForm>(this);
  AddChild(uidForm_.get());
  AddChild(resultForm_.get());

  OwnChild(LabelSearch, "", this, "LabelSearch", 0, 0, 0, "Search: ", kLabelLeft);
  OwnChild(ButtonAdd, "", this, "ButtonAdd", 0, 0, "Add");
  OwnChild(ButtonUIDs, "", this, "ButtonUIDs", 0, 0, "Elements");
  OwnChild(ButtonResults, "", this, "ButtonResults", 0, 0, "Results");
  // The box takes the rest of the search row: stretched, a text box would take the row's height.
  const int32_t boxWidth =
      std::max(kMinimumBoxWidth, GetWidth() - 2 * kLogicFormMargin - LabelSearch->GetWidth() -
                                     ButtonAdd->GetWidth() - 2 * Toolkit().DefaultSpacer->GetWidth());
  OwnChild(TextSearch, "", this, "TextSearch", 0, 0, boxWidth);
  for (Control* widget :
       std::initializer_list<Control*>{LabelSearch.get(), TextSearch.get(), ButtonAdd.get(),
                                       ButtonUIDs.get(), ButtonResults.get()})
    AddChild(widget);

  header_ =
      rows_.Column({rows_.Row({ButtonUIDs.get(), Toolkit().TinySpacer, ButtonResults.get()}), Toolkit().DefaultSpacer,
                    rows_.Row({LabelSearch.get(), Toolkit().DefaultSpacer,
                               rows_.Row({TextSearch.get(), Toolkit().DefaultSpacer, ButtonAdd.get()})})});

  ElementsPage = std::make_unique<VerticalLayout>();
  ResultsPage = std::make_unique<VerticalLayout>();
  // Both pages hold the same header object, so the spacers added in the two passes add up: either
  // page shows two of them below the header's rows.
  for (auto [page, list] :
       {std::pair<VerticalLayout*, Control*>{ElementsPage.get(), uidForm_.get()},
        {ResultsPage.get(), resultForm_.get()}}) {
    page->AddStretched(header_);
    header_->Add(Toolkit().DefaultSpacer);  // one more each time the header joins a page
    page->AddStretched(list);
  }
  Content()->AddStretched(ElementsPage.get());
  shownPage_ = ElementsPage.get();
  Layout(kLogicFormMargin, kLogicFormMargin);
  // The Elements page is already in place; this call is still needed to hide the Results page and
  // set the two button flags.
  ShowPage(ButtonUIDs.get());
}

LogicForm::~LogicForm() = default;

void LogicForm::SetScene(Scene* scene) {
  TextSearch->SetActions(scene != nullptr ? &scene->Actions() : nullptr);
}

void LogicForm::ShowPage(ToggleButton* button) {
  const bool elements = button == ButtonUIDs.get();
  // Both pages are hidden before the chosen one is shown. The header belongs to both, so hiding
  // the other page after showing this one could take the shared header with it.
  ElementsPage->Hide();
  ResultsPage->Hide();
  shownPage_ = elements ? ElementsPage.get() : ResultsPage.get();
  Content()->RemoveAll();
  Content()->AddStretched(shownPage_);
  // Both flags are set outright, not toggled, so a click on the button that is already pressed
  // leaves it pressed.
  ButtonUIDs->SetFlag(elements);
  ButtonResults->SetFlag(!elements);
  shownPage_->Show();
  Layout(kLogicFormMargin, kLogicFormMargin);
}

void LogicForm::OnChildActivated(Control* child) {
  if (child == ButtonUIDs.get() || child == ButtonResults.get())
    ShowPage(static_cast<ToggleButton*>(child));
  else if (closeBox != nullptr && child == closeBox)
    Form::OnChildActivated(child);
}

void LogicForm::OnUpdate() {
  const LogicEngineSource& source = TheLogicEngineSource();
  // An unset `loaded` function counts as not loaded; calling an empty std::function would throw.
  if (!source.loaded || !source.loaded()) Hide();
}
