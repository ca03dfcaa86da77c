// tools/CaptureScreenshot.h
// One screenshot: the window's back buffer read back and written as a JPEG file named
//   <folder>/Screen <UTC time as %Y%m%d %H%M%S> <count, zero-padded to at least 5 digits>.jpg
// into the given folder, or into the base folder when none is given. The master form's
// "Screenshot" button and the main loop (while Print Screen is held) take single shots; the
// screenshot form's series pass their folder. GUI thread, with the OpenGL context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The count the next shot takes (0 at start-up). Every capture advances it past the count its
// file took, whether or not the file could be written; a series sets it back to 0. The document's footer
// shows its capture notice for a second after it changes.
int32_t& ScreenshotCounter();

// The file name of the shot numbered `count` taken at `utcSeconds`; the time part is empty when
// the time does not convert. A count of 7 gives "00007", 123456 stays whole.
std::string ScreenshotFileName(const std::string& folder, int64_t utcSeconds, int32_t count);
// Whether a file name (without folder) is one ScreenshotFileName makes: "Screen ", the time as
// 8 digits, a blank and 6 digits (or no time), a blank, 5 or more digits, ".jpg". Other files that
// merely hold "Screen " are the user's.
bool IsScreenshotFileName(const std::string& name);
// Where a shot's file went: its name, the count it took, and "" or why it could not be written.
struct WrittenShot {
  std::string path;
  int32_t count = 0;
  std::string problem;
};
// Writes a shot's file under the first name ScreenshotFileName gives from `count` up that no file
// has: a shot never replaces a file (two runs whose clock reads the same second, a clock set back).
WrittenShot WriteShotFile(const std::string& folder, int64_t utcSeconds, int32_t count, const std::string& bytes);
// The width a shot is read with: the client width rounded up to a multiple of 4, so that its RGB
// rows are packed without padding (1022 -> 1024).
int32_t ScreenshotWidth(int32_t clientWidth);
// The rows in the opposite order (OpenGL reads from the bottom up); each row `rowBytes` long.
std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rows, size_t rowBytes);

// Takes one shot of the back buffer at the window's client size into `folder` (the base folder
// for nullptr) and returns the counter after the shot.
int32_t CaptureScreenshot(const char* folder);
