/*
 * Copies a window's content from the X server into rows of 0xRRGGBB values, and finds, saves and
 * measures such windows and copies. A WindowReader holds one connection and one pixel buffer: Read
 * asks for the window's current size, then takes the pixels through the shared segment or through
 * a plain XGetImage, and both ways end in CopyPixels. The shared image lives from the second read
 * until the size changes, sharing fails or the reader is destroyed. Failure to connect or read
 * shows as empty pixels, a false or a 0.
 */
#include "window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stb/stb_image_write.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "support/TestOutputFolder.h"

// Kept on the heap because the X image made with this info goes on pointing to it after ReadShared
// returns.
struct WindowReader::SharedSegment {
  XShmSegmentInfo info{};
};

namespace {
// File-wide because an X error handler takes no user data; ReadShared clears it just before it
// attaches.
bool attach_failed = false;
int NoteAttachFailure(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

void CopyPixels(XImage* image, WindowPixels& pixels) {
  pixels.width = image->width;
  pixels.height = image->height;
  // The resize reuses the buffer of the reader's last read when it is large enough.
  pixels.rgb.resize(static_cast<size_t>(image->width) * image->height);
  uint32_t* pixel = pixels.rgb.data();
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) *pixel++ = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
}
}  // namespace

WindowReader::WindowReader(unsigned long window) : window_(window), display_(XOpenDisplay(nullptr)) {
  shared_memory_ = display_ != nullptr && XShmQueryExtension(display_);
}

WindowReader::~WindowReader() {
  if (display_ == nullptr) return;
  DropSharedImage();
  XCloseDisplay(display_);
}

const WindowPixels& WindowReader::Read() {
  XWindowAttributes attributes{};
  if (display_ != nullptr && XGetWindowAttributes(display_, window_, &attributes) != 0) {
    // The first read takes a plain copy: sharing an image pays only for a window read again.
    if (shared_memory_ && reads_++ > 0 && ReadShared(attributes.width, attributes.height)) {
      CopyPixels(shared_image_, pixels_);
      return pixels_;
    }
    // Also reached when ReadShared has just failed, so that read still delivers pixels.
    if (XImage* image = XGetImage(display_, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
      CopyPixels(image, pixels_);
      XDestroyImage(image);
      return pixels_;
    }
  }
  // Drops the last good read, so a caller cannot take old pixels for new ones.
  pixels_ = WindowPixels();
  return pixels_;
}

// Fills the shared image with the window's pixels, making it first (again when the window's size
// changed); false, and no more tries, when the server cannot share one.
bool WindowReader::ReadShared(int width, int height) {
  if (shared_image_ != nullptr && (shared_image_->width != width || shared_image_->height != height))
    DropSharedImage();
  if (shared_image_ == nullptr) {
    // The image must have the window's own visual and depth, or the server refuses to fill it.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    segment_ = std::make_unique<SharedSegment>();
    XShmSegmentInfo& info = segment_->info;
    shared_image_ = XShmCreateImage(display_, attributes.visual, attributes.depth, ZPixmap, nullptr, &info, width, height);
    if (shared_image_ != nullptr)
      info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shared_image_->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shared_image_ == nullptr || info.shmid < 0) {
      DropSharedImage();
      shared_memory_ = false;
      return false;
    }
    info.shmaddr = shared_image_->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    // Removed now, so that it goes with the last of this process and the server detaching it.
    shmctl(info.shmid, IPC_RMID, nullptr);
    info.readOnly = False;
    attach_failed = false;
    const XErrorHandler previous = XSetErrorHandler(NoteAttachFailure);
    // shmat reports failure as -1, not as null.
    const bool attached = info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &info);
    // Attach errors arrive asynchronously; the round trip brings one in while NoteAttachFailure is
    // still installed, before the flag is read.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (!attached || attach_failed) {
      if (!attached) info.shmaddr = nullptr;
      DropSharedImage();
      shared_memory_ = false;
      return false;
    }
  }
  return XShmGetImage(display_, window_, shared_image_, 0, 0, AllPlanes);
}

void WindowReader::DropSharedImage() {
  if (segment_ != nullptr) {
    XShmSegmentInfo& info = segment_->info;
    if (info.shmaddr != nullptr && info.shmaddr != reinterpret_cast<char*>(-1)) {
      XShmDetach(display_, &info);
      // Waits until the server has handled the detach before the memory is unmapped here.
      XSync(display_, False);
      shmdt(info.shmaddr);
    }
    segment_.reset();
  }
  if (shared_image_ != nullptr) {
    shared_image_->data = nullptr;  // the segment's, not the image's to free
    XDestroyImage(shared_image_);
    shared_image_ = nullptr;
  }
}

// A single read, so it takes the plain copy; the result is copied out before the temporary reader
// closes its connection.
WindowPixels ReadWindowPixels(unsigned long window) { return WindowReader(window).Read(); }

bool SaveWindowPixels(const WindowPixels& pixels, const std::string& path) {
  if (pixels.rgb.empty()) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.rgb.size() * 3);
  for (const uint32_t pixel : pixels.rgb) {
    // For example, 0x12AB34 becomes the bytes 0x12, 0xAB, 0x34.
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  const std::string where = !path.empty() && path[0] == '/' ? path : TestOutputFolder() + "/" + path;
  return stbi_write_png(where.c_str(), pixels.width, pixels.height, 3, rgb.data(), pixels.width * 3) != 0;
}

// The far edges are cut to the image: with a width of 10, x0 = 8 and x1 = 20 count columns 8 and
// 9. x0 and y0 must not be negative.
int CountLitPixels(const WindowPixels& pixels, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1 && y < pixels.height; ++y)
    for (int x = x0; x < x1 && x < pixels.width; ++x) lit += pixels.rgb[static_cast<size_t>(y) * pixels.width + x] != 0;
  return lit;
}

unsigned long FindViewableWindowNamed(const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    // Children come in stacking order, bottom first, so of two windows with the same name the
    // lower one is found.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
        continue;
      std::string text;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      // The length counts 32-bit units, so up to 4096 bytes of the name are read.
      if (XGetWindowProperty(display, children[i], net_name, 0, 1024, False, AnyPropertyType, &type, &format,
                             &items, &after, &data) == Success &&
          data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
      }
      if (text.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, children[i], &plain) != 0 && plain != nullptr) {
          text = plain;
          XFree(plain);
        }
      }
      if (text == name) found = children[i];
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(display);
  return found;
}
