// platform/MessageQueue.h
// The main window's message queue: SDL events translated into window-message records in arrival
// order (EventTranslator.h), plus the quit message. The key-state table is the one implied by the
// messages taken so far: an event is translated only when the messages of the previous one have
// all been taken. A move that is taken stands for the motion events waiting right behind it: they
// are merged into it (the last position wins) so that a fast drag is not drawn step by step long
// after the pointer stopped; so does a size taken for the size changes waiting anywhere behind it
// up to a minimise (the last size wins), so that a storm of resizes is laid out and drawn once, at
// the size the window has; buttons, keys and every other event keep their places. Main thread
// only.
#pragma once

#include <cstdint>

#include "platform/WindowMessage.h"

namespace platform {

// Blocks until a message is ready and takes it; false when the video system is not running.
bool GetMessage(WindowMessage& out);
// Takes a message when one is ready, without waiting.
bool PeekMessage(WindowMessage& out);
// Whether a size change (a size, a minimise or a restore) waits to be taken, SDL's events pumped
// first: the window no longer has the size the messages taken so far gave it, and a frame drawn
// now would be for a size it does not have.
bool SizeChangeWaiting();
// Puts a quit message (wparam = exit code) behind the messages already waiting.
void PostQuitMessage(int exit_code);

// Copies the 256-byte key-state table (bit 7 down, bit 0 Caps Lock toggled).
void GetKeyboardState(uint8_t table[256]);

// Used by GLWindow: only the attached window's events are translated.
void AttachMessageQueue(uint32_t window_id, int client_width, int client_height);
void DetachMessageQueue(uint32_t window_id);

}  // namespace platform
