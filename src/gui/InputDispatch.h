// gui/InputDispatch.h
// Turns the main window's mouse and key messages into calls on the control tree.
//
// Sections:
//   1. Mouse queue: the window procedure hands each of the seven mouse messages to
//      HandleMouseMessage (= QueueMouseMessage + ProcessQueuedMouseEvent). Processing makes the
//      current event from the record, folds x for stereo, chooses the target (the capture
//      control, else the control that got the press while a button is down, else the front-most
//      control under the pointer), keeps the hover control up to date (an old hover control is
//      told the pointer left it, unless it is no longer shown), derives the event's kind and
//      dispatches it.
//   2. Kind derivation (DeriveMouseEventKind), against the previous event:
//        left held L, left changed Lc, right held R, right changed Rc -> kind
//        -L -R -Lc -Rc -> 0 move          L -Lc -R -Rc -> 1 left drag    R -Rc -L -Lc -> 2 right drag
//        -L Lc -R -Rc  -> 3 left release  -R Rc -L -Lc -> 4 right release
//        anything else (a press, both buttons) -> unchanged (none: no handler runs)
//      dragStarted: kind 1 after a last derived kind other than 1; dragEnded: kind 3 after 1, or
//      4 after 2. So "press, release" is a click and "press, moves, release" is a drag whose
//      release reaches OnLeftDrag/OnRightDrag with dragEnded and no click handler.
//      Every release is dispatched twice: as the release, then as a move (kind 0, no movement)
//      whose leftChanged/rightChanged names the released button.
//   3. Keys: key-down and system-key-down deliver the virtual-key code + 256, a character message
//      the character code, to the keyboard-focus control's OnKey under the keyboard-focus lock.
//      Escape while a control holds the capture (an open menu) closes it instead: neither its
//      key-down nor the Escape character right after it reaches the focus control.
//   The input state all this keeps (queue, events, capture, drag flag) is Toolkit().Input.
//
// Everything here runs on the GUI thread inside the window procedure.
#pragma once

#include <cstdint>

#include "gui/InputState.h"
#include "platform/WindowMessage.h"

// True for the seven messages that enter the mouse queue: move, left down/up/double click,
// right down/up and wheel.
bool IsQueuedMouseMessage(uint32_t message);

// Appends a record at the back of the mouse queue.
void QueueMouseMessage(const MouseMessageRecord& record);
// Takes the front record and processes it. Without a root control (WindowState::DocumentRoot)
// every queued record is dropped instead.
void ProcessQueuedMouseEvent();
// What the window procedure calls for a mouse message: queues it and processes one record.
// False (and nothing happens) for a message that does not enter the queue.
bool HandleMouseMessage(const platform::WindowMessage& message);

// Fills movement, change flags, kind, dragStarted and dragEnded of `event` against the previous
// event and the last derived kind (table above), and records the new last derived kind.
void DeriveMouseEventKind(MouseEventArgs& event);
// Hands one event to the tree: it becomes the previous event; the root's PreDispatch sees it;
// then the capture control (falling back to the root when it leaves the event unhandled), else
// the hover control (after ToLocal, under the hover lock), else the root dispatches it.
void DispatchMouseEvent(MouseEventArgs event);

// Key-down and system-key-down: OnKey(virtual key + 256); character: OnKey(character). Delivered
// to the keyboard-focus control, if any, under the keyboard-focus lock; with the root control
// absent too (the busy screen relies on that). An Escape press closes an open menu instead (the
// capture is cleared; section 3). False for any other message.
bool DeliverKeyMessage(const platform::WindowMessage& message);
