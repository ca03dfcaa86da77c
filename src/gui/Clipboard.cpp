// gui/Clipboard.cpp
#include "gui/Clipboard.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/MessageBoxForm.h"
#include "platform/Clipboard.h"
#include "platform/Windows1252.h"

namespace {
// A 1252 byte comes from at most four bytes of UTF-8 (a character the code page lacks becomes one
// '?'), so a read this long holds every text that can paste, and a longer one none.
constexpr std::size_t kMaxClipboardUtf8Bytes = 4 * kMaxClipboardBytes;
constexpr char kPasteCaption[] = "Paste";

static_assert(kMaxClipboardBytes == 1048576, "the message below names the limit");

std::string TooMuchData() {
  Log("Too much data on the clipboard!!!");
  ShowMessageBox("The clipboard holds more text than a text box takes at once (1,048,576 characters). "
                 "Nothing was pasted.",
                 kPasteCaption);
  return "";
}
}  // namespace

void CopyTextToClipboard(const std::string& text) {
  const std::string windows_lines = ReplaceAll(RemoveAll(text, "\r"), "\n", "\r\n");
  platform::SetClipboardText(platform::Windows1252ToUtf8(windows_lines));
}

std::string PasteTextFromClipboard() {
  using Outcome = platform::ClipboardRead::Outcome;
  const platform::ClipboardRead read = platform::ClipboardText(kMaxClipboardUtf8Bytes);
  if (read.outcome == Outcome::kTooLarge) return TooMuchData();
  if (read.outcome == Outcome::kIncomplete) {
    ShowMessageBox("The program that holds the clipboard stopped sending its text part way. Nothing was pasted.",
                   kPasteCaption);
    return "";
  }
  if (read.outcome == Outcome::kTooSlow) {
    ShowMessageBox("The program that holds the clipboard did not send its text in time. Nothing was pasted.",
                   kPasteCaption);
    return "";
  }
  if (read.outcome != Outcome::kText) return "";
  std::string text = platform::Utf8ToWindows1252(read.utf8);
  if (text.size() > kMaxClipboardBytes) return TooMuchData();
  text = RemoveAll(text, "\r");
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}
