// platform/XSelectionTransfer.h
// Reads the X CLIPBOARD selection's text as UTF-8 from whichever program owns it, on an X
// connection of its own. A text that fits one X request arrives in one property; a larger one in
// increments (the owner answers with type INCR and a size; each time the reader deletes the
// property the owner puts the next piece there, and an empty piece ends the text). Reading stops
// once the text passes the reader's limit, so no more than that is ever held. Each step of the
// owner is waited for at most a second, and the whole transfer at most kClipboardTransferBound,
// whatever the owner does (slow pieces, other properties of the paste window changed); a close
// request (a termination signal) ends the wait at once. While waiting it pumps SDL's events, so
// that the program's own selection (which SDL serves) can be read too and the window goes on
// answering the window manager. Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/Clipboard.h"

namespace platform {

// The longest a paste waits for the selection's owner, from its request to the last piece.
inline constexpr std::chrono::seconds kClipboardTransferBound{5};

// nullopt while the selection has no owner on the X server; kNoText without a display, without a
// UTF-8 answer within the owner's patience, or on a close request; kTooSlow past the bound.
std::optional<ClipboardRead> ReadClipboardSelection(std::size_t max_bytes);

}  // namespace platform
