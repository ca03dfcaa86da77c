// How the search box draws its open drop-down list: the form body picture under the rows, an
// outline, one row per line (the structure's colour while it is shown, the hover colour for the
// selected row) and the limit line when more rows were found than fit.
#include <GL/glew.h>

#include <algorithm>

#include "atlas/ObjectState.h"
#include "core/StringHelpers.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/ToolkitPictures.h"
#include "gui/ToolkitContext.h"
#include "tools/SearchBox.h"

namespace {
constexpr int kFormBodyPicture = 132;
constexpr ColorRGBA kSearchBoxTextColor{255, 255, 255, 255};
constexpr ColorRGBA kGreyColor{128, 128, 128, 255};
constexpr ColorRGBA kBorderGreyColor{96, 96, 96, 255};

// The alpha of the given colour is ignored; the GUI opacity replaces it, so the list fades along
// with the slider's setting.
void SetSearchBoxColor(const ColorRGBA& color) {
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
}

void DrawOutline(int32_t width, int32_t height) {
  glLineWidth(1.0f);
  glBegin(GL_LINE_LOOP);
  glVertex2i(0, 0);
  glVertex2i(width, 0);
  glVertex2i(width, height);
  glVertex2i(0, height);
  glEnd();
}

// The selection wins over the structure's own colour, so a shown structure loses its colour while
// its row is selected. One side shown is enough for the colour.
ColorRGBA RowColor(const ObjectState& state, bool selected, const ColorRGBA& hoverColor) {
  if (selected) return hoverColor;
  if (state.ShowLeft || state.ShowRight)
    return {state.Color[0], state.Color[1], state.Color[2], 255};
  return kSearchBoxTextColor;
}
}  // namespace

// For 5 rows beyond the limit the line ends in "(5 more)".
std::string SearchBox::MoreResultsLine(unsigned long notShown) const {
  return ReplaceFirst(kMoreResultsText, "%Count", FormatString("%lu", notShown));
}

void SearchBox::OnDraw() {
  TextBox::OnDraw();
  if (!Results.empty()) DrawList();
}

void SearchBox::DrawList() {
  const int32_t lineHeight = font->LineHeight();
  const int32_t maxRows = MaxRows();
  const std::string query = GetText();
  GL::PushMatrix();
  // Moves the origin one line down, so that row 0 is drawn where RowAt finds it. The push and pop
  // keep the shift from reaching whatever is drawn next.
  glTranslatef(0.0f, static_cast<float>(lineHeight), 0.0f);
  ToolkitPicture(kFormBodyPicture).Draw(0, 0, ListWidth, ListHeight, Toolkit().Window.GuiAlpha);
  SetSearchBoxColor(IsHoverControl(this) ? hoverColor : kBorderGreyColor);
  DrawOutline(ListWidth, ListHeight);

  int32_t y = marginTop;
  const int32_t shown = std::min(static_cast<int32_t>(Results.size()), maxRows);
  for (int32_t row = 0; row < shown; ++row) {
    const SearchResult& result = Results[row];
    const ObjectState* state = result.Entry->Owner;
    if (state == nullptr) continue;  // draws nothing and takes no line
    const ColorRGBA colour = RowColor(*state, row == SelectedIndex, hoverColor);
    SetSearchBoxColor(colour);
    double x = marginLeft;
    // Each draw call's result is added to x, so the following piece starts where this one ended.
    // The star marks a structure that has models.
    x += font->DrawText(state->Models.empty() ? "\t" : "   *\t", x, y);
    x += font->DrawTextWithMatch(result.Entry->Name, query, hoverColor, x, y);
    // A negative index means that the main name matched without a synonym to show; the upper bound
    // guards the lookup below.
    if (result.SynonymIndex >= 0 &&
        static_cast<size_t>(result.SynonymIndex) < result.Entry->AlternativeNames.size()) {
      SetSearchBoxColor(kGreyColor);
      x += font->DrawText(" aka ", x, y);
      // The grey is for " aka " alone; the synonym returns to the row's colour.
      SetSearchBoxColor(colour);
      font->DrawTextWithMatch(result.Entry->AlternativeNames[result.SynonymIndex], query,
                              hoverColor, x, y);
    }
    y += lineHeight;
  }
  if (static_cast<int32_t>(Results.size()) > maxRows) {
    // The test above makes the difference at least 1, so the unsigned subtraction cannot wrap.
    const unsigned long more =
        static_cast<unsigned long>(Results.size()) - static_cast<unsigned long>(maxRows);
    SetSearchBoxColor(kGreyColor);
    // The loop has left y just under the last drawn row.
    font->DrawText(MoreResultsLine(more), marginLeft, y);
  }
  GL::PopMatrix();
}
