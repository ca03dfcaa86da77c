/*
 * Plays another program that holds the X clipboard, with its own display connection on its own
 * thread, so that a paste in the main thread has a live partner. The thread takes the CLIPBOARD
 * selection, reports whether that worked, then loops: it answers events, puts whatever piece or
 * unrelated property change is due, and polls briefly. Text no longer than one piece goes out in
 * one property; longer text goes out by INCR, each deletion by the requestor asking for the next
 * piece. The counters and the ownership flag are how the test's thread follows this.
 */
#include "x_selection_owner.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::mutex g_handler_mutex;
std::atomic<Display*> g_owner_display{nullptr};
XErrorHandler g_previous_handler = nullptr;

// Xlib has one error handler for the whole process, and its default one ends the program. Errors
// on the owner's connection, such as a requestor window already gone, are dropped here; those of
// other connections go on to the previous handler.
int IgnoreOwnersErrors(Display* display, XErrorEvent* error) {
  if (display == g_owner_display.load()) return 0;
  return g_previous_handler != nullptr ? g_previous_handler(display, error) : 0;
}

using SteadyClock = std::chrono::steady_clock;

// One requestor's incremental transfer in progress.
struct Transfer {
  Window requestor = None;
  Atom property = None;
  std::size_t offset = 0;
  bool active = false;
  bool pieceAsked = false;                // the requestor deleted the property: a piece is due
  SteadyClock::time_point pieceDue;       // when the owner puts it
  int otherChangesLeft = 0;
  SteadyClock::time_point nextOtherChange;
};

}  // namespace

XSelectionOwner::XSelectionOwner(Options options) : options_(std::move(options)) {
  thread_ = std::thread([this] { Run(); });
}

// The thread uses the members, so it is joined before they go. It sees the flag soon, since its
// poll waits at most 10 ms.
XSelectionOwner::~XSelectionOwner() {
  stop_ = true;
  thread_.join();
}

// A negative value means that the thread has not decided yet; it then sets 0 or 1.
bool XSelectionOwner::Owns() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (owns_.load() < 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return owns_.load() == 1;
}

void XSelectionOwner::Run() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    owns_ = 0;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_handler_mutex);
    g_owner_display = display;
    g_previous_handler = XSetErrorHandler(&IgnoreOwnersErrors);
  }
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  const Atom other = XInternAtom(display, "VEXA_TEST_OTHER_PROPERTY", False);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  owns_ = XGetSelectionOwner(display, clipboard) == window ? 1 : 0;

  const std::string& text = options_.utf8;
  Transfer transfer;
  const auto put_next_piece = [&] {
    // The transfer stays active but silent, so the requestor waits in vain. A limit of 0 sends no
    // piece, a negative one sets no limit.
    if (options_.stopAfterPieces >= 0 && pieces_.load() >= options_.stopAfterPieces) return;
    // With 150000 bytes and pieces of 65536, the lengths are 65536, 65536, 18928 and 0. The empty
    // piece ends the transfer and is counted too.
    const std::size_t length = std::min(options_.pieceBytes, text.size() - transfer.offset);
    XChangeProperty(display, transfer.requestor, transfer.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data() + transfer.offset), static_cast<int>(length));
    transfer.offset += length;
    ++pieces_;
    if (length == 0) transfer.active = false;
  };

  while (!stop_.load()) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent answer{};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.time = request.time;
        // None tells the requestor that it was refused; it stays for every target but UTF8_STRING.
        answer.xselection.property = None;
        if (request.target == utf8) {
          answer.xselection.property = request.property;
          if (text.size() <= options_.pieceBytes) {
            XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
          } else {
            // Xlib takes format 32 data as longs, even where a long has 64 bits.
            const long size = options_.announcedBytes >= 0 ? options_.announcedBytes : static_cast<long>(text.size());
            // Selected before the property is put, so that its deletion, which asks for the first
            // piece, is not missed.
            XSelectInput(display, request.requestor, PropertyChangeMask);
            XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            transfer = {request.requestor, request.property, 0, true};
            transfer.otherChangesLeft = options_.otherPropertyChanges;
            transfer.nextOtherChange = SteadyClock::now() + options_.otherPropertyInterval;
          }
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &answer);
      } else if (event.type == PropertyNotify && transfer.active && event.xproperty.window == transfer.requestor &&
                 event.xproperty.atom == transfer.property && event.xproperty.state == PropertyDelete) {
        transfer.pieceAsked = true;
        transfer.pieceDue = SteadyClock::now() + options_.pieceDelay;
      }
    }
    const auto now = SteadyClock::now();
    if (transfer.active && transfer.pieceAsked && now >= transfer.pieceDue) {
      transfer.pieceAsked = false;
      put_next_piece();
    }
    if (transfer.active && transfer.otherChangesLeft > 0 && now >= transfer.nextOtherChange) {
      const unsigned char noise = static_cast<unsigned char>(transfer.otherChangesLeft);
      XChangeProperty(display, transfer.requestor, other, utf8, 8, PropModeReplace, &noise, 1);
      --transfer.otherChangesLeft;
      ++otherChanges_;
      transfer.nextOtherChange = now + options_.otherPropertyInterval;
    }
    XFlush(display);
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, 10);
  }
  XDestroyWindow(display, window);
  // Brings in any outstanding errors while the handler that drops them is still installed.
  XSync(display, False);
  {
    std::lock_guard<std::mutex> lock(g_handler_mutex);
    XSetErrorHandler(g_previous_handler);
    g_owner_display = nullptr;
  }
  XCloseDisplay(display);
}
