// platform/Clipboard.cpp
#include "platform/Clipboard.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/XSelectionTransfer.h"

namespace platform {
namespace {
std::atomic<ScopedFakeClipboard*> g_fake{nullptr};

ClipboardRead FakeClipboardText(const ScopedFakeClipboard& fake, std::size_t max_bytes) {
  ClipboardRead read;
  if (!fake.Available() || !fake.Content()) return read;
  if (fake.Content()->size() > max_bytes) {
    read.outcome = ClipboardRead::Outcome::kTooLarge;
    return read;
  }
  read.outcome = ClipboardRead::Outcome::kText;
  read.utf8 = *fake.Content();
  return read;
}

ClipboardRead SdlClipboardText(std::size_t max_bytes) {
  ClipboardRead read;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return read;
  const std::size_t length = std::strlen(text);
  if (length > max_bytes) {
    read.outcome = ClipboardRead::Outcome::kTooLarge;
  } else if (length > 0) {
    read.outcome = ClipboardRead::Outcome::kText;
    read.utf8.assign(text, length);
  }
  SDL_free(text);
  return read;
}
}  // namespace

bool SetClipboardText(const std::string& utf8) {
  if (ScopedFakeClipboard* fake = g_fake.load()) {
    if (!fake->Available()) return false;
    fake->SetContent(utf8);
    return true;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

ClipboardRead ClipboardText(std::size_t max_bytes) {
  if (ScopedFakeClipboard* fake = g_fake.load()) return FakeClipboardText(*fake, max_bytes);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
  // SDL reads another program's selection only when it arrives in one piece; a large one comes in
  // increments.
  if (std::optional<ClipboardRead> read = ReadClipboardSelection(max_bytes)) return *read;
  // No owner on the X server: the cut buffer, or a copy of our own that the X server has not taken
  // in yet (SDL knows it first).
  return SdlClipboardText(max_bytes);
}

ScopedFakeClipboard::ScopedFakeClipboard() { g_fake.store(this); }
ScopedFakeClipboard::~ScopedFakeClipboard() { g_fake.store(nullptr); }

}  // namespace platform
