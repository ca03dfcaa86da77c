// platform/XSelectionTransfer.h
// Reads the X CLIPBOARD selection's text as UTF-8 from whichever program owns it, on an X
// connection of its own. A text that fits one X request arrives in one property; a larger one in
// increments (the owner answers with type INCR and a size; each time the reader deletes the
// property the owner puts the next piece there, and an empty piece ends the text). Reading stops
// once the text passes the reader's limit, so no more than that is ever held. Each step of the
// owner is waited for at most a second. While waiting it pumps SDL's events, so that the program's
// own selection (which SDL serves) can be read too. Main thread only.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/Clipboard.h"

namespace platform {

// nullopt while the selection has no owner on the X server; kNoText without a display, or without
// a UTF-8 answer within the wait.
std::optional<ClipboardRead> ReadClipboardSelection(std::size_t max_bytes);

}  // namespace platform
