// gui/Clipboard.cpp
#include "gui/Clipboard.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "platform/Clipboard.h"
#include "platform/Windows1252.h"

void CopyTextToClipboard(const std::string& text) {
  const std::string windows_lines = ReplaceAll(RemoveAll(text, "\r"), "\n", "\r\n");
  platform::SetClipboardText(platform::Windows1252ToUtf8(windows_lines));
}

std::string PasteTextFromClipboard() {
  const std::optional<std::string> utf8 = platform::ClipboardText();
  if (!utf8) return "";
  std::string text = platform::Utf8ToWindows1252(*utf8);
  if (text.size() > kMaxClipboardBytes) {
    Log("Too much data on the clipboard!!!");
    return "";
  }
  text = RemoveAll(text, "\r");
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}
