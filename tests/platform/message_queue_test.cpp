// The main window's queue as the message loop takes from it: SDL events pushed into SDL's own
// queue (the dummy video driver stands in for the display) and read back as window messages.
#include "platform/MessageQueue.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace platform;

// SDL's video system on the driver that needs no display, for the life of the object.
class DummyVideo {
 public:
  DummyVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~DummyVideo() {
    if (started_) SDL_Quit();
  }
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

SDL_Event QueuedMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event QueuedButton(bool down, int x, int y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event QueuedKey(bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = SDL_SCANCODE_A;
  return event;
}

SDL_Event QueuedWheel(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = 1;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  return event;
}

SDL_Event QueuedWindow(uint8_t what, int width = 0, int height = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.data1 = width;
  event.window.data2 = height;
  return event;
}

SDL_Event QueuedSize(int width, int height) { return QueuedWindow(SDL_WINDOWEVENT_SIZE_CHANGED, width, height); }

// "move 3,3 L" style: each message's kind, the pointer for mouse messages and "L" while the left
// button's bit is set; "size 640x480" for a size, "minimise" for a minimise.
std::string DescribeTaken(const WindowMessage& m) {
  switch (m.message) {
    case msg::kKeyDown: return "kdown";
    case msg::kKeyUp: return "kup";
    case msg::kLButtonDown: return "ldown";
    case msg::kLButtonUp: return "lup";
    case msg::kMouseWheel: return "wheel";
    case msg::kSize:
      if (m.wparam != 0) return "minimise";
      return "size " + std::to_string(PointX(m.lparam)) + "x" + std::to_string(PointY(m.lparam));
    case msg::kMouseMove:
      return "move " + std::to_string(PointX(m.lparam)) + "," + std::to_string(PointY(m.lparam)) +
             ((m.wparam & mk::kLButton) != 0 ? " L" : "");
    default: return "?";
  }
}

// Every waiting message, taken as the message loop takes them after its first one.
std::string TakeAllWaiting() {
  std::string taken;
  WindowMessage message;
  while (PeekMessage(message)) taken += (taken.empty() ? "" : " | ") + DescribeTaken(message);
  return taken;
}

}  // namespace

// A right drag in the 3D view lagged seconds behind the pointer: every motion event became a
// message, and each message a frame. Now the motion events waiting behind a move are merged into
// it, the last position winning; buttons, keys and the wheel keep their places between them.
TEST(MessageQueue, MotionWaitingBehindAMoveIsMergedIntoItAndNothingElseIs) {
  DummyVideo video;
  ASSERT_TRUE(video.Started()) << SDL_GetError();
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::string expected;
  };
  const Case cases[] = {
      {"a burst of moves is handed on as one",
       {QueuedMotion(1, 1), QueuedMotion(2, 2), QueuedMotion(3, 3), QueuedMotion(4, 5)},
       "move 4,5"},
      {"a press and a release split the moves and keep their places",
       {QueuedMotion(1, 1), QueuedMotion(2, 2), QueuedButton(true, 2, 2), QueuedMotion(3, 3),
        QueuedMotion(4, 4), QueuedButton(false, 4, 4), QueuedMotion(5, 5)},
       "move 2,2 | ldown | move 4,4 L | lup | move 5,5"},
      {"keys and the wheel split them too",
       {QueuedMotion(1, 1), QueuedKey(true), QueuedMotion(2, 2), QueuedMotion(3, 3), QueuedWheel(3, 3),
        QueuedMotion(4, 4), QueuedKey(false)},
       "move 1,1 | kdown | move 3,3 | wheel | move 4,4 | kup"},
      {"a lone move stays as it is", {QueuedButton(true, 7, 8), QueuedMotion(9, 9), QueuedButton(false, 9, 9)},
       "ldown | move 9,9 L | lup"},
  };
  for (const Case& c : cases) {
    for (SDL_Event event : c.events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    EXPECT_EQ(TakeAllWaiting(), c.expected) << c.what;
  }
}

// After hundreds of rapid resizes the program drew a frame for each size it had been given, long
// after the window had another. Now a size taken stands for every size change waiting behind it up
// to a minimise (the last size wins); other messages keep their places, and so do a minimise and
// the sizes after it. While a size change waits, the queue says so (a frame drawn then would be
// for a size the window no longer has).
TEST(MessageQueue, SizeChangesWaitingBehindASizeAreMergedIntoIt) {
  DummyVideo video;
  ASSERT_TRUE(video.Started()) << SDL_GetError();
  std::vector<SDL_Event> storm;
  for (int i = 0; i < 200; ++i) storm.push_back(QueuedSize(1000 + i, 600 + i));
  storm.push_back(QueuedSize(1280, 800));
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::string expected;
  };
  const Case cases[] = {
      {"a storm of sizes is handed on as its last", storm, "size 1280x800"},
      {"keys and moves between sizes keep their places",
       {QueuedSize(900, 600), QueuedKey(true), QueuedSize(910, 610), QueuedMotion(4, 4), QueuedSize(920, 620),
        QueuedKey(false)},
       "size 920x620 | kdown | move 4,4 | kup"},
      {"a minimise keeps its place, and the sizes after it theirs",
       {QueuedSize(900, 600), QueuedSize(910, 610), QueuedWindow(SDL_WINDOWEVENT_MINIMIZED), QueuedSize(920, 620),
        QueuedWindow(SDL_WINDOWEVENT_RESTORED), QueuedSize(930, 630), QueuedSize(940, 640)},
       "size 910x610 | minimise | size 920x620 | size 940x640"},
  };
  for (const Case& c : cases) {
    for (SDL_Event event : c.events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    EXPECT_TRUE(SizeChangeWaiting()) << c.what;
    EXPECT_EQ(TakeAllWaiting(), c.expected) << c.what;
    EXPECT_FALSE(SizeChangeWaiting()) << c.what;
  }
  SDL_Event key = QueuedKey(true);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  EXPECT_FALSE(SizeChangeWaiting()) << "a key is no size change";
  EXPECT_EQ(TakeAllWaiting(), "kdown");
}
