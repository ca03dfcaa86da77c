#include "platform/MessageQueue.h"

#include <SDL2/SDL.h>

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
  return true;
}
}  // namespace

bool GetMessage(WindowMessage& out) { return NextMessage(out, true); }

bool PeekMessage(WindowMessage& out) { return NextMessage(out, false); }

void PostQuitMessage(int exit_code) {
  TheQueue().ready.push_back({msg::kQuit, static_cast<uint64_t>(static_cast<uint32_t>(exit_code)), 0});
}

void GetKeyboardState(uint8_t table[256]) {
  std::memcpy(table, TheQueue().translator->KeyTable().data(), 256);
}

void AttachMessageQueue(uint32_t window_id, int client_width, int client_height) {
  TheQueue().translator = std::make_unique<EventTranslator>(TimerEventType(), window_id);
  TheQueue().translator->NoteClientSize(client_width, client_height);
  TheQueue().ready.clear();
}

void DetachMessageQueue(uint32_t window_id) {
  TheQueue().translator = std::make_unique<EventTranslator>(TimerEventType(), 0);
  TheQueue().ready.clear();
}

}  // namespace platform
