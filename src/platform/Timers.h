// platform/Timers.h
// Window timers: each fires a timer message (wparam = its id) on the window-message queue every
// period. As with window timers, at most one message per timer waits in the queue at a time, so a
// busy main thread is not flooded. Set and killed on the main thread; they fire on SDL's timer thread.
#pragma once

#include <cstdint>

namespace platform {

// Starts, or restarts with the new period, the timer of that id.
void SetTimer(int id, uint32_t period_ms);
void KillTimer(int id);

// The caret's blink interval: 530 ms, or the number of milliseconds (50 to 10000) given in the
// environment variable VEXA_CARET_BLINK_MS.
uint32_t CaretBlinkMilliseconds();
// The update timer's period: two hours, or the milliseconds (1000 to 7200000) given in the
// environment variable VEXA_UPDATE_INTERVAL_MS (demonstrations and tests of the updater).
uint32_t UpdateTimerMilliseconds();

// For the message queue: the SDL event type of timer events, and that a timer's message has been
// taken from the queue.
uint32_t TimerEventType();
void MarkTimerDelivered(int id);

}  // namespace platform
