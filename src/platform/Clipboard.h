// platform/Clipboard.h
// The system clipboard's plain text: the X CLIPBOARD selection through SDL, as UTF-8. Needs SDL's
// video subsystem (the program window's start-up initialises it); without it the clipboard counts
// as unavailable. Serving other programs' requests for our text needs the window's event pump.
// Tests replace the clipboard with ScopedFakeClipboard. GUI thread only.
// Implemented: plain text only.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Replaces the clipboard's content with the text. False when the clipboard is unavailable.
bool SetClipboardText(const std::string& utf8);
// The clipboard's text; nullopt when it holds no text or is unavailable.
std::optional<std::string> ClipboardText();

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
