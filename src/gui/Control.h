// gui/Control.h
// The base of every element of the toolkit's retained-mode interface: forms, widgets, layouts,
// context menus and the document root. Controls form a tree that is updated and drawn with
// OpenGL once per frame and receives mouse and keyboard input through gui/InputDispatch.h.
//
// Ownership: a control is owned by whoever created it (with new). AddChild does not transfer
// ownership; DeleteChildren deletes a parent's direct children. Destroying a control removes it
// from its parent and clears the hover, keyboard-focus and mouse-capture references to it and to
// every control below it; its own children are released (their parent cleared), not deleted.
// Forms keep their children in members (gui/FormChild.h), so a form's children go with it.
//
// Threads: GUI thread, except the children lists, which any thread may change under
// Toolkit().GuiTreeLock (AddChild and RemoveChild take it themselves). The per-control `lock` is
// for derived controls whose data other threads write.
//
// Coordinates: `top` and `left` are relative to the parent's top-left corner, y grows downward.
// A MouseEventArgs handed to Contains, FindControlAt and DispatchMouse is in the control's parent
// space. Order: children[0] is the front (hit-tested first, drawn last); new children go to the back.
//
// Writing a widget: override OnDraw (own coordinates, colours through FillRect/DrawBorder or with
// WindowState::GuiAlpha as alpha), the mouse handlers it needs (each marks the event handled), and
// the size answers (WidthAtLeast, HeightAtLeast, MinimumWidth, MinimumHeight: a fixed-size widget
// answers its own size). It looks pressed while Toolkit().Input.current.leftDown and
// IsHoverControl(this) (gui/ToolkitContext.h); it reports to its form with NotifyParent(); it
// sets the pointer shape with SetCursorShape (gui/CursorShape.h) from OnMouseMove. A release
// reaches OnLeftClick only when no drag preceded it; after a drag it reaches OnLeftDrag with
// event.dragEnded set (and the left button up).
//
// Sections of this header: order of the virtual table (the operations are declared in slot order,
// so derived classes can find what to override), then the state derived controls read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/LazyLock.h"
#include "gui/ColorRGBA.h"
#include "gui/EnableBackgroundTasks.h"
#include "gui/MouseEventArgs.h"

class GLTexture;
class Menu;
class TiXmlNode;

// How far a parent draws a child away from the place the child's top and left name, in pixels
// (a scrolled view's scroll offsets); the child appears at (left - x, top - y).
struct ChildShift {
  int32_t x = 0;
  int32_t y = 0;
};

// A control may also be held by a std::shared_ptr (background work keeps its control alive that
// way); shared_from_this then hands out further shared pointers to it.
class Control : public EnableBackgroundTasks, public std::enable_shared_from_this<Control> {
 public:
  Control(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
          int32_t height);
  explicit Control(Control* parent);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Under the GUI-tree lock: sets the child's parent to this and appends it at the back unless it
  // is already in the list. It is not taken out of a previous parent's list. Returns the child.
  Control* AddChild(Control* child);
  // Under the GUI-tree lock: clears the child's parent and removes its first occurrence.
  void RemoveChild(Control* child);

  // ---- Virtual operations, in slot order ------------------------------------------------------
  virtual ~Control();

  // Takes every descendant out of the tree (front to back) without deleting anything; clears the
  // hover control when it is this control.
  virtual void ReleaseChildren();
  // Deletes every direct child exactly once (after releasing its own children); the list ends empty.
  virtual void DeleteChildren();
  // Raises this control and its whole ancestor chain to the front (never past a modal sibling).
  virtual void BringToFront();
  // Moves this control and its ancestor chain to the back.
  virtual void SendToBack();
  // Moves `child` to index 0 unless a modal sibling (IsModal) stands in front of it.
  virtual void MoveChildToFront(Control* child);
  // Moves `child` to the last index; no modal check.
  virtual void MoveChildToBack(Control* child);
  // The front-most visible descendant under the event (parent space), else this control when it
  // contains the event, else none.
  virtual Control* FindControlAt(const MouseEventArgs& event);
  // When visible: OnUpdate, then Update of every child front to back.
  virtual void Update();
  // When visible: the draw pass (clip, translate, border, OnDraw, children back to front, tooltip).
  virtual void Render();
  // True for every point when alwaysHit; else false when hidden or the event is handled; else the
  // rectangle test with both ends included (x = left + width is inside).
  virtual bool Contains(const MouseEventArgs& event);
  // False; a control that must stay in front of its siblings while open answers true.
  virtual bool IsModal();
  // Whether any child contains the event after moving it into child space.
  virtual bool AnyChildContains(const MouseEventArgs& event);
  // Called on the root with every mouse event before any target sees it. Default: nothing.
  virtual void PreDispatch(MouseEventArgs& event);
  // Routes one event (parent space) to the handler for its kind; see Control.cpp.
  virtual void DispatchMouse(MouseEventArgs& event);
  // A child reports that it was activated (clicked, typed into). Default: nothing.
  virtual void OnChildActivated(Control* child);
  // Places the content inside the margins. Default: nothing.
  virtual void Layout(int32_t marginX, int32_t marginY);
  // Layout(10, 10).
  virtual void Relayout();
  // Per-frame update of this control itself. Default: nothing.
  virtual void OnUpdate();
  // Draws this control's own content with the origin at its top-left corner. Default: nothing.
  virtual void OnDraw();
  // One-pixel outline in `color` (hoverColor while this is the hover control), GUI alpha.
  virtual void DrawBorder(const ColorRGBA& color);
  // The texture stretched over (0, 0)-(width, height), upright, in the tint colour with the GUI
  // alpha; 2D texturing through the nesting counter (gui/GLNesting.h). A picture of one colour
  // outside any textured drawing is filled with the same pixels (gui/FlatPicture.h).
  virtual void DrawTexture(const GLTexture& texture);
  // Fills (0, 0)-(width, height) with `color` and the GUI alpha.
  virtual void FillRect(const ColorRGBA& color);
  // Default: when enabled, not handled and (hover control or contained): arrow cursor, handled.
  virtual void OnMouseMove(MouseEventArgs& event);
  // Default: marks handled and clears the keyboard focus.
  virtual void OnLeftClick(MouseEventArgs& event);
  // Default: marks handled.
  virtual void OnRightClick(MouseEventArgs& event);
  // Default: marks handled. Also receives the left release that ends a left drag (dragEnded).
  virtual void OnLeftDrag(MouseEventArgs& event);
  // Default: marks handled. Also receives the right release that ends a right drag.
  virtual void OnRightDrag(MouseEventArgs& event);
  // Default: marks handled.
  virtual void OnMouseWheel(MouseEventArgs& event);
  // A character (below 256, Windows-1252) or a virtual-key code + 256 (platform/VirtualKeys.h).
  // Default: true. The caller ignores the result.
  virtual bool OnKey(int32_t code);
  // Writes (save) or reads the control's XML state under `parent`. Default: true when a node is given.
  [[nodiscard]] virtual bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent);
  virtual int32_t Right();   // left + width
  virtual int32_t Bottom();  // top + height
  // Presses the control from code: OnLeftClick with a fresh event at the control's centre.
  virtual void Click();
  virtual void SetParent(Control* parent);  // sets the pointer only; see AddChild
  virtual Control* GetParent();
  virtual void Hide();
  virtual void Show();
  virtual void Disable();
  virtual void Enable();
  virtual void SetTop(int32_t top);
  virtual void SetLeft(int32_t left);
  virtual void SetWidth(int32_t width);    // negative values are stored as 0
  virtual void SetHeight(int32_t height);  // negative values are stored as 0
  // Window x of the left edge, ancestors' shifts of their children counted (stereo aware: the
  // right eye adds the window width in side-by-side stereo, and two-view halves the sum).
  virtual int32_t ScreenLeft();
  // OpenGL window y (origin at the bottom) of the top and bottom edges.
  virtual int32_t ScreenTopGL();
  virtual int32_t ScreenBottomGL();
  // ScreenLeft + width (the width halved in two-view).
  virtual int32_t ScreenRight();
  virtual int32_t GetTop();
  virtual int32_t GetLeft();
  virtual int32_t GetWidth();
  // How wide the control will be when offered `offered`: the larger of width and the offer.
  // Fixed-size widgets answer their own width.
  virtual int32_t WidthAtLeast(int32_t offered);
  // 0; fixed-size widgets answer their own width.
  virtual int32_t MinimumWidth();
  virtual int32_t GetHeight();
  virtual int32_t HeightAtLeast(int32_t offered);
  virtual int32_t MinimumHeight();
  // SetTop, SetLeft, SetWidth, SetHeight in that order; layouts place controls through it.
  virtual void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height);
  // Moves an event from window coordinates into the space this control's top and left are
  // measured in (its parent's space), the ancestors' shifts of their children counted.
  virtual void ToLocal(MouseEventArgs& event);
  // The parent's OnChildActivated with this control.
  virtual void NotifyParent();
  // Gives this control the keyboard focus.
  virtual void TakeFocus();
  // Clears the keyboard focus, whichever control had it.
  virtual void DropFocus();
  // How far this control shifts `child` where it draws it: a scrolled view shifts its content by
  // the scroll offsets. ToLocal and the screen positions (ScreenLeft, ScreenTopGL) count the
  // shifts of every ancestor, so a scrolled child reads pointer positions and sets scissor boxes
  // where it is drawn. Default: none.
  virtual ChildShift ShiftOfChild(const Control* child);

  // ---- State accessors (not virtual) ----------------------------------------------------------
  const std::string& Name() const { return name; }
  void SetName(const std::string& value) { name = value; }
  const std::string& Text() const { return text; }
  void SetText(const std::string& value) { text = value; }
  const std::string& Tooltip() const { return tooltip; }
  void SetTooltip(const std::string& value) { tooltip = value; }
  bool Clips() const { return clip; }
  void SetClip(bool value) { clip = value; }
  bool HasBorder() const { return border; }
  void SetBorder(bool value) { border = value; }
  const ColorRGBA& BorderColor() const { return borderColor; }
  void SetBorderColor(const ColorRGBA& value) { borderColor = value; }
  const ColorRGBA& HoverColor() const { return hoverColor; }
  void SetHoverColor(const ColorRGBA& value) { hoverColor = value; }
  bool IsHidden() const { return hidden; }
  // On the screen as part of `root`'s tree: this control and each ancestor up to root are shown.
  bool ShownUnder(const Control& root);
  bool IsDisabled() const { return disabled; }
  bool IsAlwaysHit() const { return alwaysHit; }
  void SetAlwaysHit(bool value) { alwaysHit = value; }
  // The context menu: not owned (one menu serves every control of a kind), or none.
  Menu* ContextMenu() const { return menu; }
  void SetContextMenu(Menu* value) { menu = value; }
  // The children, front (index 0) to back. Read under Toolkit().GuiTreeLock off the GUI thread.
  const std::vector<Control*>& Children() const { return children; }

 protected:
  LazyLock lock;                    // the control's own lock; the base class never takes it
  Control* parent = nullptr;        // not owned; none for the root and detached controls
  std::vector<Control*> children;   // not owned; [0] is the front
  std::string name;                 // identifier; forms use it as their XML element name
  std::string text;                 // caption: form title, button label, label text
  std::string tooltip;              // shown near the pointer after hovering; empty: none
  bool clip = false;                // clip drawing of this control and its children to its rectangle
  bool border = false;              // draw a one-pixel outline
  ColorRGBA borderColor;
  int32_t top = 0, left = 0;
  int32_t width = 0, height = 0;    // never negative
  bool hidden = false;              // not drawn, not updated, not hit
  bool disabled = false;            // only right clicks for the context menu reach it
  bool alwaysHit = false;           // Contains answers true for every point
  ColorRGBA hoverColor;
  Menu* menu = nullptr;

 private:
  // Takes the children out of this control's list, clearing the parent pointers that point here.
  std::vector<Control*> DetachChildren();
};
