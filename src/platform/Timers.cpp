/*
 * Turns SDL timer callbacks into queue events, skipping a tick while the timer's previous event is
 * still pending. SetTimer keeps one record per id and hands it to Fire, which sets the pending
 * flag as it pushes; MarkTimerDelivered must clear the flag after each message, or the timer stays
 * silent. The mutex guards the map and SDL ids, while Fire uses just the atomic flag and the fixed
 * id.
 */
#include "platform/Timers.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {
struct TimerRecord {
  int id = 0;
  SDL_TimerID sdl_id = 0;
  std::atomic<bool> pending{false};
};

// Records are never freed: a callback already running on the timer thread may still read one.
std::mutex g_mutex;
std::map<int, TimerRecord*>& Records() {
  static auto* records = new std::map<int, TimerRecord*>;
  return *records;
}

Uint32 Fire(Uint32 interval, void* param) {
  auto* record = static_cast<TimerRecord*>(param);
  // Tests and sets in one step, so a delivery marked meanwhile on another thread is not lost.
  if (!record->pending.exchange(true)) {
    SDL_Event event{};
    event.type = TimerEventType();
    event.user.code = record->id;
    SDL_PushEvent(&event);
  }
  // Returning the interval keeps the timer repeating; 0 would end it.
  return interval;
}
}  // namespace

uint32_t TimerEventType() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void SetTimer(int id, uint32_t period_ms) {
  std::lock_guard<std::mutex> guard(g_mutex);
  TimerRecord*& record = Records()[id];
  if (record == nullptr) {
    record = new TimerRecord;
    record->id = id;
  }
  // Without this the old timer would go on firing beside the new one.
  if (record->sdl_id != 0) SDL_RemoveTimer(record->sdl_id);
  record->pending = false;
  record->sdl_id = SDL_AddTimer(period_ms, Fire, record);
}

// An event already queued is not withdrawn. The record stays for a later SetTimer.
void KillTimer(int id) {
  std::lock_guard<std::mutex> guard(g_mutex);
  const auto found = Records().find(id);
  if (found == Records().end() || found->second->sdl_id == 0) return;
  SDL_RemoveTimer(found->second->sdl_id);
  found->second->sdl_id = 0;
}

void MarkTimerDelivered(int id) {
  std::lock_guard<std::mutex> guard(g_mutex);
  const auto found = Records().find(id);
  if (found != Records().end()) found->second->pending = false;
}

namespace {
// The environment variable's whole number within low..high; the fallback otherwise.
uint32_t MillisecondsFromEnvironment(const char* name, uint32_t fallback, long low, long high) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // "500ms" stops at "m" and falls back; an overflowing number is clamped by strtol and fails the
  // range check.
  if (end == text || *end != '\0' || value < low || value > high) return fallback;
  return static_cast<uint32_t>(value);
}
}  // namespace

uint32_t CaretBlinkMilliseconds() { return MillisecondsFromEnvironment("VEXA_CARET_BLINK_MS", 530, 50, 10000); }

uint32_t UpdateTimerMilliseconds() {
  return MillisecondsFromEnvironment("VEXA_UPDATE_INTERVAL_MS", 7200000, 1000, 7200000);
}

}  // namespace platform
