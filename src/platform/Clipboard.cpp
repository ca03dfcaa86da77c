// platform/Clipboard.cpp
#include "platform/Clipboard.h"

#include <SDL.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<ScopedFakeClipboard*> g_fake{nullptr};
}

bool SetClipboardText(const std::string& utf8) {
  if (ScopedFakeClipboard* fake = g_fake.load()) {
    if (!fake->Available()) return false;
    fake->SetContent(utf8);
    return true;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::optional<std::string> ClipboardText() {
  if (ScopedFakeClipboard* fake = g_fake.load()) {
    if (!fake->Available()) return std::nullopt;
    return fake->Content();
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  std::string result(text);
  SDL_free(text);
  return result;
}

ScopedFakeClipboard::ScopedFakeClipboard() { g_fake.store(this); }
ScopedFakeClipboard::~ScopedFakeClipboard() { g_fake.store(nullptr); }

}  // namespace platform
