// Reads another program's window from the X server: its size and its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row from the top; empty when it cannot be read
};

struct _XDisplay;
struct _XImage;

// Reads one window again and again over one X connection, into an image shared with the X server
// where it offers that: the tests read a window many times a second while they wait for it to
// change, and a fresh connection and fresh buffers for every read took as much processor time as
// the program under test.
class WindowReader {
 public:
  explicit WindowReader(unsigned long window);
  ~WindowReader();
  WindowReader(const WindowReader&) = delete;
  WindowReader& operator=(const WindowReader&) = delete;

  // The window's pixels now; valid until the next read.
  const WindowPixels& Read();

 private:
  bool ReadShared(int width, int height);
  void DropSharedImage();

  unsigned long window_;
  _XDisplay* display_ = nullptr;
  bool shared_memory_ = false;
  int reads_ = 0;
  _XImage* shared_image_ = nullptr;
  struct SharedSegment;
  std::unique_ptr<SharedSegment> segment_;
  WindowPixels pixels_;
};

WindowPixels ReadWindowPixels(unsigned long window);
// The first viewable top-level window whose name (_NET_WM_NAME, else WM_NAME) is the text; 0 when
// there is none. Reads UTF-8 names, which xdotool's name search passes over.
unsigned long FindViewableWindowNamed(const std::string& name);
// Writes the pixels as a PNG, a relative path beside the test program (TestOutputFolder); false
// when there are none or the file cannot be written.
bool SaveWindowPixels(const WindowPixels& pixels, const std::string& path);
// How many pixels of the rectangle [x0, x1) x [y0, y1) are not black.
int CountLitPixels(const WindowPixels& pixels, int x0, int y0, int x1, int y1);
