/*
 * Writes the text to standard error first, then hands it to an installed backend or, failing that,
 * to SDL's box.
 */
#include "platform/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "platform/ProcessEnvironment.h"
#include "platform/Windows1252.h"

namespace platform {
namespace {
// Built at first use, so it exists whichever caller comes first.
MessageBoxBackend& InstalledBackend() {
  static MessageBoxBackend backend;
  return backend;
}
}  // namespace

void SetMessageBoxBackend(MessageBoxBackend backend) { InstalledBackend() = std::move(backend); }

void ShowMessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (InstalledBackend()) {
    InstalledBackend()(text, caption);
    return;
  }
  if (!HasDisplay()) return;
  // SDL expects UTF-8; the backend and standard error get the unconverted bytes.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Windows1252ToUtf8(caption).c_str(),
                           Windows1252ToUtf8(text).c_str(), nullptr);
}

}  // namespace platform
