/*
 * Saves the window's back buffer as a numbered JPEG. The pixels are read bottom row first,
 * flipped, compressed in memory and then written under the first free name, so a failed
 * compression leaves no file behind. A counter shared by all captures supplies the starting number
 * and moves past the number last tried.
 */
#include "tools/CaptureScreenshot.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/MessageBoxForm.h"
#include "gui/ToolkitContext.h"
#include "tools/JpegFile.h"

namespace {
constexpr int32_t kComponents = 3;  // red, green, blue

// The back buffer's RGB rows from the bottom of the window up.
std::vector<uint8_t> ReadBackBuffer(int32_t width, int32_t height) {
  // Widened before multiplying, so the byte count is not computed in 32-bit int.
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * kComponents);
  // This attribute group holds the read buffer choice, so the pop undoes glReadBuffer.
  GL::PushAttrib(GL_PIXEL_MODE_BIT);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  GL::PopAttrib();
  return rows;
}
}  // namespace

int32_t& ScreenshotCounter() {
  static int32_t counter = 0;
  return counter;
}

std::string ScreenshotFileName(const std::string& folder, int64_t utcSeconds, int32_t count) {
  return JoinPath(folder, "Screen " + FormatTime("%Y%m%d %H%M%S", utcSeconds) + " " +
                              FormatString("%05ld", static_cast<long>(count)) + ".jpg");
}

// Matches the name from left to right with one cursor, which moves past a piece only as it matches
// and so never passes the end. The last number is open-ended because %05ld pads to five digits but
// does not cut: count 100000 gives six.
bool IsScreenshotFileName(const std::string& name) {
  std::string::size_type at = 0;
  // Takes `count` digits (at least `count` when open-ended) at `at`; false when they are not there.
  const auto digits = [&name, &at](std::string::size_type count, bool open_ended) {
    std::string::size_type taken = 0;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) != 0 &&
           (open_ended || taken < count)) {
      ++at;
      ++taken;
    }
    return taken >= count;
  };
  const auto text = [&name, &at](const char* expected) {
    const std::string::size_type length = std::char_traits<char>::length(expected);
    if (name.compare(at, length, expected) != 0) return false;
    at += length;
    return true;
  };
  if (!text("Screen ")) return false;
  // The time part is empty when the capture time did not convert.
  if (name.compare(at, 1, " ") != 0 && !(digits(8, false) && text(" ") && digits(6, false)))
    return false;
  return text(" ") && digits(5, true) && text(".jpg") && at == name.size();
}

// Tries successive numbers while the name is in use: from count 7, with 7 and 8 taken, the shot is
// written as 9. Any other problem ends the search at once, and an empty problem means success. The
// caller must read the count back from the result.
WrittenShot WriteShotFile(const std::string& folder, int64_t utcSeconds, int32_t count, const std::string& bytes) {
  // Far more names than a folder of shots holds; a bound all the same.
  constexpr int32_t kMostNamesTried = 100000;
  WrittenShot shot;
  for (int32_t tried = 0; tried < kMostNamesTried; ++tried) {
    shot.count = count + tried;
    shot.path = ScreenshotFileName(folder, utcSeconds, shot.count);
    shot.problem = WriteNewFileContents(shot.path, bytes);
    if (shot.problem != kNameInUse) break;
  }
  return shot;
}

// Rounds up to a multiple of 4, so 1021 becomes 1024. Rows of three-byte pixels then fill whole
// 4-byte units, and glReadPixels with its default pack alignment adds no padding that the buffer
// size leaves out.
int32_t ScreenshotWidth(int32_t clientWidth) { return (clientWidth + 3) / 4 * 4; }

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rows, size_t rowBytes) {
  std::vector<uint8_t> flipped(rows.size());
  if (rowBytes == 0) return flipped;
  const size_t count = rows.size() / rowBytes;
  for (size_t i = 0; i < count; ++i)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((count - 1 - i) * rowBytes), rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>(i * rowBytes));
  return flipped;
}

int32_t CaptureScreenshot(const char* folder) {
  const std::string into = folder != nullptr ? std::string(folder) : BaseFolder();
  const int64_t now = Now64();
  const WindowState& window = Toolkit().Window;
  const int32_t width = ScreenshotWidth(window.Width);
  const int32_t height = window.Height;
  int32_t taken = ScreenshotCounter();
  if (width > 0 && height > 0) {
    const std::vector<uint8_t> top_down =
        FlipRows(ReadBackBuffer(width, height), static_cast<size_t>(width) * kComponents);
    std::string bytes;
    // Starts out as a compression failure, so when EncodeJpeg returns false the report below
    // already has its path and reason.
    WrittenShot shot{ScreenshotFileName(into, now, taken), taken, kNotCompressed};
    if (EncodeJpeg(top_down.data(), width, height, kComponents, bytes)) shot = WriteShotFile(into, now, taken, bytes);
    taken = shot.count;
    // A shot that is not on the disk is said where the user looks, with the file and the reason.
    if (!shot.problem.empty()) {
      if (shot.problem != kNotCompressed) Log("Unable to open/save file!");
      ShowMessageBox("The screenshot could not be saved: " + shot.path + ": " + shot.problem + ".", "Screenshot");
    }
  }
  // Moves on after a failure or an empty window too: a shot written as 9 leaves 10 for the next.
  ScreenshotCounter() = taken + 1;
  return ScreenshotCounter();
}
