/*
 * Taking the event as const, it leaves the handled flag to the caller; a control without a menu is
 * still raised.
 */
#include "gui/ContextMenuClick.h"

#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"

void OpenContextMenuOnRightClick(Control& control, const MouseEventArgs& event) {
  if (event.handled || !(IsHoverControl(&control) || control.Contains(event))) return;
  control.BringToFront();
  if (Menu* menu = control.ContextMenu()) menu->OpenAtEvent(&control, Toolkit().Input.current, &control);
}
