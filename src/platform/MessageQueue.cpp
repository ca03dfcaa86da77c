#include "platform/MessageQueue.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/EventTranslator.h"
#include "platform/Timers.h"

namespace platform {
namespace {
struct Queue {
  std::unique_ptr<EventTranslator> translator = std::make_unique<EventTranslator>(TimerEventType(), 0);
  std::deque<WindowMessage> ready;
  uint32_t window_id = 0;  // the attached window; 0 while none is
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

void Enqueue(const SDL_Event& event) {
  std::vector<WindowMessage> messages;
  TheQueue().translator->Translate(event, messages);
  for (const WindowMessage& message : messages) {
    if (message.message == msg::kTimer) MarkTimerDelivered(static_cast<int>(message.wparam));
    TheQueue().ready.push_back(message);
  }
}

bool TakeReady(WindowMessage& out) {
  if (TheQueue().ready.empty()) return false;
  out = TheQueue().ready.front();
  TheQueue().ready.pop_front();
  return true;
}

// A move stands for the motion events queued right behind it: each is translated in turn and the
// last position wins, as the original window system hands on only the latest pointer position.
// A button, key or any other event ends the run, so the order between them is kept.
void MergePendingMotion(WindowMessage& move) {
  SDL_PumpEvents();
  SDL_Event next;
  while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_MOUSEMOTION) {
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    std::vector<WindowMessage> messages;
    TheQueue().translator->Translate(next, messages);
    for (const WindowMessage& message : messages)
      if (message.message == msg::kMouseMove) move = message;
  }
}

bool IsSize(const WindowMessage& message) { return message.message == msg::kSize && message.wparam == 0; }
bool IsMinimise(const WindowMessage& message) { return message.message == msg::kSize && message.wparam != 0; }

// A window event of the attached window that becomes a size message: a size, a minimise or a
// restore.
bool IsSizeEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return false;
  const uint32_t window = TheQueue().window_id;
  if (window != 0 && event.window.windowID != window) return false;
  const uint8_t what = event.window.event;
  return what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_MINIMIZED ||
         what == SDL_WINDOWEVENT_RESTORED;
}

// The size changes of SDL's queue up to its first minimise or restore, taken out of it; the last
// of them in `last`.
struct TakenSizes {
  bool any = false;
  bool blocked = false;  // a minimise or restore came: later sizes keep their places
  SDL_Event last{};
};

int TakeSizeEvent(void* userdata, SDL_Event* event) {
  auto& taken = *static_cast<TakenSizes*>(userdata);
  if (taken.blocked || !IsSizeEvent(*event)) return 1;
  if (event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
    taken.blocked = true;
    return 1;
  }
  taken.any = true;
  taken.last = *event;
  return 0;  // taken out of the queue
}

// A size taken stands for the size changes waiting behind it, as a frame is drawn only for the
// size the window has: the last one wins. A minimise keeps its place, and the sizes after it theirs.
void MergePendingSizes(WindowMessage& size) {
  std::deque<WindowMessage>& ready = TheQueue().ready;
  for (auto it = ready.begin(); it != ready.end() && !IsMinimise(*it);) {
    if (!IsSize(*it)) {
      ++it;
      continue;
    }
    size = *it;
    it = ready.erase(it);
  }
  if (std::any_of(ready.begin(), ready.end(), IsMinimise)) return;
  SDL_PumpEvents();
  TakenSizes taken;
  SDL_FilterEvents(&TakeSizeEvent, &taken);
  if (!taken.any) return;
  std::vector<WindowMessage> messages;
  TheQueue().translator->Translate(taken.last, messages);  // the translator keeps the size it saw last
  for (const WindowMessage& message : messages)
    if (IsSize(message)) size = message;
}

// The next message, translating events as they come: waiting for one when `wait`, else only
// taking those already there. False when video is shut down or no event came.
bool NextMessage(WindowMessage& out, bool wait) {
  while (!TakeReady(out)) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event event;
    if ((wait ? SDL_WaitEvent(&event) : SDL_PollEvent(&event)) == 0) return false;
    Enqueue(event);
  }
  if (out.message == msg::kMouseMove && TheQueue().ready.empty()) MergePendingMotion(out);
  if (IsSize(out)) MergePendingSizes(out);
  return true;
}

int ScanForSizeEvent(void* userdata, SDL_Event* event) {
  if (IsSizeEvent(*event)) *static_cast<bool*>(userdata) = true;
  return 1;  // kept
}
}  // namespace

bool SizeChangeWaiting() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const std::deque<WindowMessage>& ready = TheQueue().ready;
  if (std::any_of(ready.begin(), ready.end(), [](const WindowMessage& m) { return m.message == msg::kSize; }))
    return true;
  SDL_PumpEvents();
  bool waiting = false;
  SDL_FilterEvents(&ScanForSizeEvent, &waiting);
  return waiting;
}

bool GetMessage(WindowMessage& out) { return NextMessage(out, true); }

bool PeekMessage(WindowMessage& out) { return NextMessage(out, false); }

void PostQuitMessage(int exit_code) {
  TheQueue().ready.push_back({msg::kQuit, static_cast<uint64_t>(static_cast<uint32_t>(exit_code)), 0});
}

void GetKeyboardState(uint8_t table[256]) {
  std::memcpy(table, TheQueue().translator->KeyTable().data(), 256);
}

void AttachMessageQueue(uint32_t window_id, int client_width, int client_height) {
  TheQueue().window_id = window_id;
  TheQueue().translator = std::make_unique<EventTranslator>(TimerEventType(), window_id);
  TheQueue().translator->NoteClientSize(client_width, client_height);
  TheQueue().ready.clear();
}

void DetachMessageQueue(uint32_t window_id) {
  TheQueue().window_id = 0;
  TheQueue().translator = std::make_unique<EventTranslator>(TimerEventType(), 0);
  TheQueue().ready.clear();
}

}  // namespace platform
