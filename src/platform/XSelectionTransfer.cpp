// platform/XSelectionTransfer.cpp
#include "platform/XSelectionTransfer.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace platform {
namespace {

using Outcome = ClipboardRead::Outcome;
using SteadyClock = std::chrono::steady_clock;

// The real clock: a test's fake program clock must not stretch a wait for another process.
constexpr std::chrono::milliseconds kOwnerPatience{1000};
// While waiting, SDL's events are pumped at least this often.
constexpr int kPumpIntervalMs = 10;

// How a wait for the owner ended.
enum class Waited {
  kCame,         // the event came
  kOwnerSilent,  // nothing for the owner's patience: it stopped or died
  kOutOfTime,    // the whole transfer's bound passed
  kClosing,      // the program was asked to end (a termination signal, say)
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// The requestor: an unmapped window of our own that receives the owner's properties.
class Requestor {
 public:
  explicit Requestor(Display* display)
      : display_(display),
        window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
        property_(XInternAtom(display, "VEXA_PASTE", False)),
        transfer_deadline_(SteadyClock::now() + kClipboardTransferBound) {
    XSelectInput(display, window_, PropertyChangeMask);
  }
  ~Requestor() { XDestroyWindow(display_, window_); }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  Window Id() const { return window_; }
  Atom Property() const { return property_; }

  // The next event of this type for the window, waited for until `step_deadline` (the owner's
  // patience for one step), the whole transfer's bound or a close request, whichever comes first.
  Waited WaitFor(int type, XEvent& event, SteadyClock::time_point step_deadline) {
    while (!XCheckTypedWindowEvent(display_, window_, type, &event)) {
      const auto now = SteadyClock::now();
      if (now >= transfer_deadline_) return Waited::kOutOfTime;
      if (now >= step_deadline) return Waited::kOwnerSilent;
      // Our own selection is served, and the window manager's pings answered, while SDL's events
      // are pumped; a termination signal arrives among them as a quit event.
      SDL_PumpEvents();
      if (SDL_HasEvent(SDL_QUIT)) return Waited::kClosing;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::min(step_deadline, transfer_deadline_) - now);
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 1, kPumpIntervalMs)));
    }
    return Waited::kCame;
  }
  Waited WaitFor(int type, XEvent& event) { return WaitFor(type, event, SteadyClock::now() + kOwnerPatience); }

  // The next new value of the property (its deletion, stale notices and other properties of the
  // window skipped), within one step's patience however many other notices come.
  Waited WaitForNewValue() {
    const auto step_deadline = SteadyClock::now() + kOwnerPatience;
    XEvent event;
    for (;;) {
      const Waited waited = WaitFor(PropertyNotify, event, step_deadline);
      if (waited != Waited::kCame) return waited;
      if (event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) return Waited::kCame;
    }
  }

  // Drops the property notices already queued (those of the owner's first answer).
  void DropQueuedNotices() {
    XEvent event;
    while (XCheckTypedWindowEvent(display_, window_, PropertyNotify, &event)) {
    }
  }

 private:
  Display* display_;
  Window window_;
  Atom property_;
  SteadyClock::time_point transfer_deadline_;  // the whole transfer ends by then
};

// A property's type and total size in bytes, read without its value.
struct PropertyShape {
  Atom type = None;
  int format = 0;
  unsigned long bytes = 0;
};

PropertyShape ShapeOf(Display* display, Window window, Atom property) {
  PropertyShape shape;
  unsigned long items = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &shape.type, &shape.format, &items,
                         &shape.bytes, &data) != Success) {
    shape.type = None;
  }
  if (data != nullptr) XFree(data);
  return shape;
}

// Appends the property's 8-bit value to `text` and deletes the property (which, in an incremental
// transfer, asks the owner for the next piece).
void TakeValue(Display* display, Window window, Atom property, const PropertyShape& shape, std::string& text) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const long words = static_cast<long>((shape.bytes + 3) / 4);
  if (XGetWindowProperty(display, window, property, 0, words, True, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      format == 8 && data != nullptr) {
    text.append(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
}

// The size an INCR answer announces (a lower bound of the text's length).
unsigned long AnnouncedSize(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      format == 32 && items == 1 && data != nullptr) {
    size = static_cast<unsigned long>(*reinterpret_cast<const long*>(data));  // Xlib hands 32-bit items as longs
  }
  if (data != nullptr) XFree(data);
  return size;
}

ClipboardRead Result(Outcome outcome, std::string utf8 = {}) {
  ClipboardRead read;
  read.outcome = outcome;
  if (outcome == Outcome::kText) read.utf8 = std::move(utf8);
  return read;
}

// What a wait that did not see its event means for the read: `silent` when the owner went quiet.
ClipboardRead Unfinished(Waited waited, Outcome silent) {
  if (waited == Waited::kOutOfTime) return Result(Outcome::kTooSlow);
  if (waited == Waited::kClosing) return Result(Outcome::kNoText);
  return Result(silent);
}

ClipboardRead ReadIncrements(Display* display, Requestor& requestor, Atom text_type, std::size_t max_bytes) {
  if (AnnouncedSize(display, requestor.Id(), requestor.Property()) > max_bytes) return Result(Outcome::kTooLarge);
  requestor.DropQueuedNotices();
  XDeleteProperty(display, requestor.Id(), requestor.Property());  // asks for the first piece
  XFlush(display);
  std::string text;
  for (;;) {
    const Waited waited = requestor.WaitForNewValue();
    if (waited != Waited::kCame) return Unfinished(waited, Outcome::kIncomplete);
    const PropertyShape piece = ShapeOf(display, requestor.Id(), requestor.Property());
    if (piece.type == None) continue;  // a notice older than the value it announced
    if (piece.type != text_type) return Result(Outcome::kIncomplete);
    if (text.size() + piece.bytes > max_bytes) return Result(Outcome::kTooLarge);
    const std::size_t before = text.size();
    TakeValue(display, requestor.Id(), requestor.Property(), piece, text);
    XFlush(display);
    if (text.size() == before) return Result(Outcome::kText, std::move(text));  // the empty piece ends it
  }
}

}  // namespace

std::optional<ClipboardRead> ReadClipboardSelection(std::size_t max_bytes) {
  const DisplayConnection display(XOpenDisplay(nullptr));
  if (!display) return ClipboardRead{};
  Display* d = display.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  SDL_PumpEvents();  // sends what SDL still holds for the X server: a copy just made takes the selection
  if (XGetSelectionOwner(d, clipboard) == None) return std::nullopt;

  Requestor requestor(d);
  XConvertSelection(d, clipboard, utf8, requestor.Property(), requestor.Id(), CurrentTime);
  XFlush(d);
  XEvent answer;
  const Waited waited = requestor.WaitFor(SelectionNotify, answer);
  if (waited != Waited::kCame) return Unfinished(waited, Outcome::kNoText);
  if (answer.xselection.property == None) return ClipboardRead{};

  const PropertyShape shape = ShapeOf(d, requestor.Id(), requestor.Property());
  if (shape.type == incr) return ReadIncrements(d, requestor, utf8, max_bytes);
  if (shape.type != utf8) return ClipboardRead{};
  if (shape.bytes > max_bytes) return Result(Outcome::kTooLarge);
  std::string text;
  TakeValue(d, requestor.Id(), requestor.Property(), shape, text);
  return Result(Outcome::kText, std::move(text));
}

}  // namespace platform
