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
  if (!record->pending.exchange(true)) {
    SDL_Event event{};
    event.type = TimerEventType();
    event.user.code = record->id;
    SDL_PushEvent(&event);
  }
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
  if (record->sdl_id != 0) SDL_RemoveTimer(record->sdl_id);
  record->pending = false;
  record->sdl_id = SDL_AddTimer(period_ms, Fire, record);
}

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

uint32_t CaretBlinkMilliseconds() {
  constexpr uint32_t kDefault = 530;
  const char* text = std::getenv("VEXA_CARET_BLINK_MS");
  if (text == nullptr) return kDefault;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 50 || value > 10000) return kDefault;
  return static_cast<uint32_t>(value);
}

}  // namespace platform
