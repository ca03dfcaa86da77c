// platform/Clipboard.h
// The system clipboard's plain text, as UTF-8: the X CLIPBOARD selection. Copying goes through
// SDL, which then serves other programs' requests while the window's events are pumped. Pasting
// asks the selection's owner itself (platform/XSelectionTransfer.h), so that texts too large for
// one X request arrive in increments; without an owner SDL reads the cut buffer (or a copy of our
// own that the X server has not taken in yet). Both need SDL's video subsystem (the program
// window's start-up initialises it); without it the clipboard counts as unavailable.
// Tests replace the clipboard with ScopedFakeClipboard. GUI thread only.
// Implemented: plain text only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// What one read of the clipboard found.
struct ClipboardRead {
  enum class Outcome {
    kText,        // utf8 holds the whole text
    kNoText,      // no text there, or the clipboard is unavailable
    kTooLarge,    // more bytes than the reader takes; nothing was kept
    kIncomplete,  // the owner stopped sending part way; nothing was kept
    kTooSlow,     // the owner did not send the whole text within the paste's bound; nothing was kept
  };
  Outcome outcome = Outcome::kNoText;
  std::string utf8;
};

// Replaces the clipboard's content with the text. False when the clipboard is unavailable.
bool SetClipboardText(const std::string& utf8);
// The clipboard's text when it is at most max_bytes long; never holds more than that in memory.
ClipboardRead ClipboardText(std::size_t max_bytes);

// While it lives, the two calls above use this in-memory clipboard instead of the system's.
class ScopedFakeClipboard {
 public:
  ScopedFakeClipboard();
  ~ScopedFakeClipboard();
  ScopedFakeClipboard(const ScopedFakeClipboard&) = delete;
  ScopedFakeClipboard& operator=(const ScopedFakeClipboard&) = delete;

  // What another program would have put there; nullopt empties the clipboard.
  void SetContent(std::optional<std::string> utf8) { content_ = std::move(utf8); }
  const std::optional<std::string>& Content() const { return content_; }
  // Makes the fake behave like a clipboard that cannot be opened.
  void SetAvailable(bool available) { available_ = available; }
  bool Available() const { return available_; }

 private:
  std::optional<std::string> content_;
  bool available_ = true;
};

}  // namespace platform
