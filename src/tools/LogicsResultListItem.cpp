/*
 * Builds the row for one statement that holds: each side present becomes a view of clause rows
 * sized to its content, then one view goes into the row and the other into a hidden popup.
 * HiddenSide records that split and ShownSide derives the row's view from it, so HiddenSide must
 * be set first. A click reaches OpenPopup either as a notice from the shown view or as a click on
 * the row that nothing else handled.
 */
#include "tools/LogicsResultListItem.h"

#include <algorithm>

#include "gui/HorizontalLayout.h"
#include "gui/InputDispatch.h"
#include "gui/PopupForm.h"
#include "gui/SubView.h"
#include "gui/ToolkitContext.h"
#include "tools/LogicClauseRows.h"

namespace {
constexpr int32_t kFirstViewWidth = 500, kFirstViewHeight = 20;

int32_t WidthOf(const std::unique_ptr<SubView>& view) { return view ? view->GetWidth() : 0; }
}  // namespace

LogicsResultListItem::LogicsResultListItem(SubView* owner, const LogicResult& result)
    : Panel(owner, "LogicsResultListItem", 0, 0, 0, 0),
      Owner(owner),
      LeftHolds(result.LeftHolds),
      RightHolds(result.RightHolds),
      Statement(result.Statement) {
  SetBorder(false);
  // A child of the document root and not of the row, so it can open beyond the results view, which
  // clips its rows.
  Popup = std::make_unique<PopupForm>(Toolkit().Window.DocumentRoot, "HiddenView", 0, 0, 0, 0);
  Popup->Hide();
  Popup->SetAlwaysHit(true);
  if (Statement->Left) StatementView = MakeSideView("Statement", Statement->Left);
  if (Statement->Right) ResolutionView = MakeSideView("Resolution", Statement->Right);
  // When both sides of an EQUALS statement hold, LeftHolds decides: the right side is shown and
  // the left goes into the popup.
  const bool rightSideHeld = Statement->Type == ectEquals && !LeftHolds;
  HiddenSide = rightSideHeld ? ResolutionView.get() : StatementView.get();
  SubView* shown = ShownSide();

  auto* layout = new HorizontalLayout();
  if (shown != nullptr) {
    layout->Add(shown);
    AddChild(shown);
  }
  SetLayout(layout);
  if (HiddenSide != nullptr) Popup->SetContent(HiddenSide);
  SetHeight(shown != nullptr ? std::max(0, shown->GetHeight()) : 0);
  SetWidth(std::max(0, WidthOf(StatementView) + WidthOf(ResolutionView)));
  Relayout();
}

LogicsResultListItem::~LogicsResultListItem() {
  // The popup's content is a view that this row owns, so the popup has to go before the views do.
  Popup->Hide();
  Popup.reset();  // releases the hidden side's view
  StatementView.reset();
  ResolutionView.reset();
}

std::unique_ptr<SubView> LogicsResultListItem::MakeSideView(const std::string& name,
                                                            const std::shared_ptr<Clause>& clause) {
  auto view =
      std::make_unique<SubView>(this, name, 0, 0, kFirstViewWidth, kFirstViewHeight, false, 0, 0);
  AddClauseRows(*view, clause, 0);
  // The first refresh lays the rows out at the provisional size so that the content's size can be
  // read; the second fits the view to the size taken from it.
  view->Refresh();
  view->SetWidth(view->Content().GetWidth());
  view->SetHeight(view->Content().GetHeight());
  view->Refresh();
  return view;
}

SubView* LogicsResultListItem::ShownSide() const {
  // With no left side, HiddenSide and StatementView are both null unless the right side was chosen
  // as hidden, so the comparison holds and the right side is shown.
  return HiddenSide == StatementView.get() ? ResolutionView.get() : StatementView.get();
}

void LogicsResultListItem::OpenPopup() {
  // A notice carries no event, so the position comes from the toolkit's current input.
  const MouseEventArgs& pointer = Toolkit().Input.current;
  Popup->SetTop(static_cast<int32_t>(pointer.y));
  Popup->SetLeft(static_cast<int32_t>(pointer.x));
  Popup->Show();
  Popup->BringToFront();
}

void LogicsResultListItem::OnChildActivated(Control* child) {
  // The null test matters when the row shows no view: a null child would otherwise equal
  // ShownSide().
  if (child != nullptr && child == ShownSide())
    OpenPopup();
  else
    NotifyParent();
}

void LogicsResultListItem::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  OpenPopup();
  event.handled = true;
}

int32_t LogicsResultListItem::GetWidth() {
  return WidthOf(StatementView) + WidthOf(ResolutionView);
}

int32_t LogicsResultListItem::MinimumWidth() { return GetWidth(); }
