// How a row draws itself and its subtree and answers the mouse the list hands it.
//
// Held keys on a click on a row (after its side boxes had their chance), first match wins:
//   Alt     colour picker on the structure's colour
//   Shift   flips expanded (also of a row without children)
//   Ctrl    opens the structure's page
//   none    flips expanded when the row has children
// A flip keeps the hierarchy list's scroll position.
#include <GL/glew.h>

#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/Scene.h"
#include "atlasviews/StructureMenu.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/CursorShape.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"
#include "gui/ToolkitContext.h"
#include "gui/TexturedQuad.h"
#include "gui/ToolkitPictures.h"
#include "tools/InfoControl.h"
#include "tools/InfoItem.h"

namespace {
constexpr int kCollapsedPicture = 127;  // a triangle pointing right
constexpr int kExpandedPicture = 125;   // a triangle pointing down
constexpr ColorRGBA kTreeLineColor{4, 231, 56, 255};
constexpr ColorRGBA kInfoItemTextColor{255, 255, 255, 255};
constexpr ColorRGBA kHighlightTextColor{128, 128, 255, 255};
constexpr ColorRGBA kGreyTextColor{128, 128, 128, 255};
constexpr Rgba kBlack = {0, 0, 0, 255};

// The alpha comes from the window's GuiAlpha, so the fourth component of the colour passed in has
// no effect here.
void SetInfoItemColor(const ColorRGBA& color) {
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
}

void DrawLine(int x0, int y0, int x1, int y1) {
  glBegin(GL_LINES);
  glVertex2i(x0, y0);
  glVertex2i(x1, y1);
  glEnd();
}

// The first match wins: a highlighted structure keeps the highlight colour even when hidden on
// both sides, and a hidden one gets the plain text colour whatever its own colour is. Only a shown
// structure reaches the black test, which swaps black for grey.
ColorRGBA NameColor(const ObjectState* state) {
  if (state == nullptr) return kInfoItemTextColor;
  if (state->Highlighted) return kHighlightTextColor;
  if (!state->ShowLeft && !state->ShowRight) return kInfoItemTextColor;
  if (state->Color == kBlack) return kGreyTextColor;
  return {state->Color[0], state->Color[1], state->Color[2], 255};
}

std::string ClickedText(const std::string& text) {
  return "Info Item: Info Item Clicked (Text=" + text + ", Shift=" + BoolToString(ShiftHeld()) +
         ")";
}
}  // namespace

// Draws with the origin at this row's top left. The sideways shift is undone but the downward one
// is kept, so on return the origin lies below the last row drawn and the next sibling needs no
// position of its own. The root, below level 0, draws no row and moves nothing.
void InfoItem::OnDraw() {
  const int32_t row_height = InfoRowHeight();
  const int32_t a = 15 * level;
  if (level >= 0) {
    leftBox->Render();
    rightBox->Render();
    SetInfoItemColor(kTreeLineColor);
    // The connector starts on the parent's vertical line: at level 2, a is 30 and it starts at 69,
    // while the parent's a is 15 and its line stands at 15 + 54 = 69.
    if (level > 0) DrawLine(a + 39, 12, a + 55, 12);
    glTranslatef(static_cast<float>(a), 0.0f, 0.0f);
    if (!rows.empty()) {
      const GLTexture& picture = ToolkitPicture(expanded ? kExpandedPicture : kCollapsedPicture);
      GL::EnableTexture2D();
      glBindTexture(GL_TEXTURE_2D, picture.Id());
      glColor4ub(255, 255, 255, Toolkit().Window.GuiAlpha);
      DrawTexturedQuadInt(0, 1, 0, 1, 47, 63, 4, 20);
      GL::DisableTexture2D();
    }
    SetInfoItemColor(NameColor(state));
    if (Toolkit().DefaultFont) Toolkit().DefaultFont->DrawText(text, 68, 4);
    glTranslatef(static_cast<float>(-a), static_cast<float>(row_height), 0.0f);
  }
  if (!expanded) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    InfoItem& row = *rows[i];
    int32_t bottom = 12;
    // An open row that has a later sibling needs a longer line, past its subtree. With a count of
    // 3 it ends at 3 * row_height - 12, where the next sibling's segment begins, 12 above that
    // row's top. The last child's line stops at its own connector.
    if (row.expanded && i + 1 < rows.size()) {
      int32_t unused = 0;
      bottom = row.CountVisibleRows(unused) * row_height - 12;
    }
    SetInfoItemColor(kTreeLineColor);
    DrawLine(a + 54, -12, a + 54, bottom);
    row.OnDraw();
  }
}

// Walks the visible rows in drawing order, keeping event.y relative to the row being visited; it
// is never restored, so each subtraction continues from the last row visited. With rows 24 high
// and y = 60, the root makes it 84, then the rows see 60, 36 and 12, and the third one is hit.
template <typename Act>
void InfoItem::Route(MouseEventArgs& event, void (InfoItem::*pass)(MouseEventArgs&), Act act) {
  const double row_height = InfoRowHeight();
  if (level < 0)
    event.y += row_height;  // the root's own row is not drawn
  else if (!event.handled && Contains(event))
    act(event);
  // Read after act, which may just have flipped it. Rows newly opened by that click are still
  // visited, but the handled flag keeps them from acting.
  if (!expanded) return;
  for (const auto& row : rows) {
    event.y -= row_height;
    (row.get()->*pass)(event);
  }
}

void InfoItem::OnMouseMove(MouseEventArgs& event) {
  Route(event, &InfoItem::OnMouseMove, [this](MouseEventArgs& e) {
    if (Scene* scene = SceneOrNull()) {
      SceneActions& actions = scene->Actions();
      ObjectStateRegistry::Highlight(state, false, actions);
      for (ObjectState* below : subtreeStates)
        ObjectStateRegistry::Highlight(below, false, actions);
      actions.SetHighlightedNames("", text);
    }
    e.handled = true;
    SetCursorShape(kArrowCursor);
  });
}

void InfoItem::OnLeftClick(MouseEventArgs& event) {
  Route(event, &InfoItem::OnLeftClick, [this](MouseEventArgs& e) {
    LogBegin(ClickedText(text));
    leftBox->OnLeftClick(e);
    rightBox->OnLeftClick(e);
    if (!e.handled) {
      const WindowState& window = Toolkit().Window;
      if (window.IsKeyDown(platform::vk::kMenu)) {
        // A row without a state does nothing here, yet the click still counts as handled and Shift
        // and Ctrl are not tried.
        if (state != nullptr) OpenStructureColorPicker(*state);
      } else if (ShiftHeld()) {
        ToggleExpanded();
      } else if (CtrlHeld()) {
        Log("Info Item: Info Item Clicked - URL=" + IntToString(uid));
        if (Scene* scene = SceneOrNull()) scene->Actions().OpenStructurePage(uid);
      } else if (!rows.empty()) {
        ToggleExpanded();
      }
    }
    e.handled = true;
    LogEnd(ClickedText(text));
  });
}

void InfoItem::OnRightClick(MouseEventArgs& event) {
  Route(event, &InfoItem::OnRightClick, [this](MouseEventArgs& e) {
    Scene* scene = SceneOrNull();
    // Returning before handled is set leaves the event open to whoever sees it next.
    if (StructureContextMenu() == nullptr || scene == nullptr) return;
    const std::string what = "Info Item: Info Item Right Clicked (Text=" + text + ")";
    LogBegin(what);
    // Looked up by uid instead of through `state`, so a row whose state is null can have a menu
    // too.
    OpenStructureMenu(*ObjectStateRegistry::GetOrCreate(uid), scene->Actions());
    e.handled = true;
    LogEnd(what);
  });
}

// The flip is passed as a callable so that the hierarchy list can run it between its own steps; a
// row without such a list flips directly.
void InfoItem::ToggleExpanded() {
  const auto flip = [this] { expanded = !expanded; };
  if (list != nullptr && list->HierarchyList() != nullptr)
    list->HierarchyList()->KeepScrollPosition(flip);
  else
    flip();
}
