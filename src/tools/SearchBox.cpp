/*
 * Turns typed text into a list of matches, and a choice from that list into a structure page or a
 * results page. OnUpdate compares the text with LastQuery and refills Results when they differ, so
 * typing reaches the list through the update, not through OnKey. The mouse handlers map a point to
 * a row and set SelectedIndex; SelectSearchResult turns that index into the text and SelectedUID,
 * and RunSearch then acts on SelectedUID. That order matters, since RunSearch shows the results
 * page while the UID is 0. Pages and highlights need actions_ to be set.
 */
#include "tools/SearchBox.h"

#include <algorithm>

#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SceneActions.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/HeldKeys.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr int32_t kTextTopInset = 4;
constexpr size_t kReservedRows = 16384;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kTab = 9;
}  // namespace

SearchBox::SearchBox(Control* parent, const std::string& name, int32_t top, int32_t left,
                     int32_t width)
    : TextBox(parent, name, top, left, width, false, false, CaseMode::AsTyped) {
  marginTop = kTextTopInset;
  Results.reserve(kReservedRows);
  Log("SEARCH BOX !!!");
}

// ---- Geometry -------------------------------------------------------------------------------

int32_t SearchBox::MaxRows() const {
  return VisibleRowLimit(Toolkit().Window.Height, font->LineHeight());
}

bool SearchBox::InBox(const MouseEventArgs& event) const {
  return top <= event.y && event.y <= top + height && left <= event.x && event.x <= left + width;
}

bool SearchBox::ListContains(const MouseEventArgs& event) const {
  if (InBox(event)) return true;
  const int32_t listTop = top + height;
  return listTop <= event.y && event.y <= listTop + ListHeight && left <= event.x &&
         event.x <= left + ListWidth;
}

// With line height 20 and top 100, y 125 gives 25 / 20 = 1, minus 1 = row 0, while y 110 gives -1,
// the box's own line. The result is unchecked, so callers test it before indexing Results. A line
// height of 0 gives -1 instead of a division by zero.
int32_t SearchBox::RowAt(const MouseEventArgs& event) const {
  const int32_t lineHeight = font->LineHeight();
  if (lineHeight <= 0) return -1;
  return static_cast<int32_t>((event.y - top) / lineHeight) - 1;
}

// Results may hold more rows than are drawn. With a limit of 25, the line under the last row maps
// to row 25, which can exist in Results and still must not be chosen.
bool SearchBox::IsShownRow(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(Results.size()) && row < MaxRows();
}

bool SearchBox::Contains(const MouseEventArgs& event) {
  return TextBox::Contains(event) || !Results.empty();
}

bool SearchBox::IsModal() { return !Results.empty() && SelectedIndex > -1; }

// ---- Search operations ----------------------------------------------------------------------

void SearchBox::CloseList() { Results.clear(); }

void SearchBox::ClearSearch() {
  SetText("");
  SelectedUID = 0;
  CloseList();
  TakeFocus();
}

void SearchBox::SelectSearchResult() {
  if (SelectedIndex < 0 || SelectedIndex >= static_cast<int32_t>(Results.size())) return;
  NameEntry& entry = *Results[SelectedIndex].Entry;
  SetText(Trim(entry.Name));
  SelectedUID = entry.Uid;
  if (actions_ != nullptr) {
    // The old highlight goes first, so that the chosen structure ends up as the only one.
    ObjectStateRegistry::ClearHighlight(false, *actions_);
    ObjectStateRegistry::Highlight(entry.Owner, true, *actions_);
  }
  // Comes last, because emptying Results destroys the row through which the entry was reached.
  CloseList();
}

void SearchBox::FindStructureMatches() {
  Results = FindTypeAheadMatches(StructureNames(), GetText(), MaxRows());
  // The size is zeroed before the early return, so that an empty result leaves no rectangle for
  // ListContains to hit.
  ListWidth = 0;
  ListHeight = 0;
  if (Results.empty()) return;
  const int32_t lineHeight = font->LineHeight();
  const int32_t maxRows = MaxRows();
  for (const SearchResult& row : Results)
    ListWidth = std::max(ListWidth, font->TextWidth(SearchResultText(row)) + 50);
  ListWidth += 8;
  const int32_t rows = static_cast<int32_t>(Results.size());
  // With line height 20, margin 4, 30 rows and a limit of 25, this is 20 * 25 + 8 = 508, and the
  // limit line makes it 528.
  ListHeight = lineHeight * std::min(rows, maxRows) + 2 * marginTop;
  if (rows > maxRows) ListHeight += lineHeight;  // the limit line
}

void SearchBox::RunSearch() {
  if (SelectedUID > 0) {
    LogBegin("Enter Key Hit - Navigating to URL");
    if (actions_ != nullptr) actions_->OpenStructurePage(SelectedUID);
    // Choosing a row has changed the text. Recording it here keeps the next OnUpdate from taking
    // it for new typing and opening the list again.
    LastQuery = GetText();
    LogEnd("Enter Key Hit - Navigating to URL");
  } else if (actions_ != nullptr) {
    const std::string text = GetText();
    actions_->ShowResultsPage(StructureResultsPage(StructureNames(), text), ResultsPageHeader(text));
  }
  CloseList();
}

// ---- Update ---------------------------------------------------------------------------------

void SearchBox::OnUpdate() {
  // Focus is taken before the base update, so that the base can still take it away from a disabled
  // box.
  if (!Results.empty()) {
    TakeFocus();
    // In front of the siblings and, with the form, of every other form: the list drops down
    // over the forms below the box, as an open drop-down box does.
    BringToFront();
  }
  TextBox::OnUpdate();  // a disabled box drops the focus
  const std::string current = GetText();
  // Runs once when the text becomes empty. LastQuery is emptied too, so the comparison below finds
  // both equal and starts no search.
  if (current.empty() && !LastQuery.empty()) {
    LastQuery.clear();
    ClearSearch();
  }
  // An empty text never starts a search: it closes the list.
  if (current != LastQuery) {
    LastQuery = current;
    FindStructureMatches();
  }
  // A new search can return fewer rows: index 5 with 3 rows left becomes -1, which also ends
  // IsModal.
  if (SelectedIndex >= static_cast<int32_t>(Results.size())) SelectedIndex = -1;
}

// ---- Mouse ----------------------------------------------------------------------------------

void SearchBox::OnMouseMove(MouseEventArgs& event) {
  // An open list claims every point through Contains, so moves far from it arrive here too and are
  // sorted out by the real rectangles.
  if (event.handled || !ListContains(event)) {
    SetCursorShape(kArrowCursor);
    return;
  }
  TextBox::OnMouseMove(event);
  // Over the first line of the box RowAt gives -1, which drops the selection; the range test below
  // catches rows past the end.
  if (!Results.empty() && left <= event.x && event.x <= left + width) SelectedIndex = RowAt(event);
  if (SelectedIndex >= 0 && SelectedIndex < static_cast<int32_t>(Results.size())) {
    const NameEntry& entry = *Results[SelectedIndex].Entry;
    if (actions_ != nullptr) {
      ObjectStateRegistry::ClearHighlight(false, *actions_);
      ObjectStateRegistry::Highlight(ObjectStateRegistry::GetOrCreate(entry.Uid), true, *actions_);
      actions_->SetKeyHighlightedName(entry.Name);
    }
  }
  event.handled = true;
}

void SearchBox::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  // Tested before the list, because ListContains also accepts points in the box.
  if (InBox(event)) {
    TextBox::OnLeftClick(event);
    if (parent != nullptr) parent->BringToFront();
    if (!event.handled) {  // a disabled box
      CloseList();
      DropFocus();
    }
    return;
  }
  if (!ListContains(event)) {
    OnKey(kEscape);
    return;
  }
  TakeFocus();
  const int32_t row = RowAt(event);
  if (ShiftHeld()) {
    ObjectState* state = IsShownRow(row) ? Results[row].Entry->Owner : nullptr;
    if (state != nullptr) {
      // A structure shown on the left only gives false and is hidden on both sides; one hidden on
      // both gives true. The list stays open, so several rows can be switched in turn.
      const bool show = !state->ShowLeft && !state->ShowRight;
      SetObjectVisibility(state, true, true, show, show);
    }
    event.handled = true;
    return;
  }
  if (IsShownRow(row)) {
    SelectedIndex = row;
    SelectSearchResult();
    RunSearch();
  }
  event.handled = true;
  if (parent != nullptr) parent->BringToFront();
}

void SearchBox::OnRightClick(MouseEventArgs& event) {
  if (event.handled) return;
  CloseList();
  DropFocus();
  event.handled = true;
}

void SearchBox::OnRightDrag(MouseEventArgs& event) { OnRightClick(event); }

// ---- Keys and state -------------------------------------------------------------------------

bool SearchBox::OnKey(int32_t code) {
  if (!TextBox::OnKey(code)) return false;
  Log("Key Pressed (" + IntToString(code) + ", '" + std::string(1, static_cast<char>(code)) + "')");
  if (code == kEnter) {
    // A single match needs no picking: its UID makes RunSearch open the page. With several rows,
    // SelectedUID stays as it was.
    if (Results.size() == 1) SelectedUID = Results[0].Entry->Uid;
    RunSearch();
    if (parent != nullptr) parent->OnChildActivated(this);
  } else if (code == kEscape) {
    SelectedUID = 0;
    CloseList();
    Log("Key Pressed (VK_ESC)");
  }
  return true;
}

bool SearchBox::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parentNode) {
  if (parentNode == nullptr) return false;
  if (!TextBox::SaveOrLoadState(save, unused, parentNode)) return false;
  if (!save) OnKey(kTab);
  return true;
}
