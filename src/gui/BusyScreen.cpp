/*
 * Draws a progress box over the whole window and keeps the message queue moving while the GUI
 * thread is busy. SetStatus resets the counters, Pump advances them, ShowProgress changes only the
 * text, and each of the three draws a frame; the last two then hand on waiting messages while the
 * document root is set aside. A size change reported meanwhile is only remembered, and Finish
 * passes it to the restored root.
 */
#include "gui/BusyScreen.h"

#include <GL/glew.h>

#include "gui/Control.h"
#include "gui/CursorShape.h"
#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"
#include "platform/GLWindow.h"

namespace {
int32_t LineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

// Empties WindowState::DocumentRoot for the life of the object and puts it back afterwards.
class SuspendedRoot {
 public:
  SuspendedRoot() : saved_(Toolkit().Window.DocumentRoot) { Toolkit().Window.DocumentRoot = nullptr; }
  ~SuspendedRoot() { Toolkit().Window.DocumentRoot = saved_; }
  SuspendedRoot(const SuspendedRoot&) = delete;
  SuspendedRoot& operator=(const SuspendedRoot&) = delete;

 private:
  Control* saved_;
};
}  // namespace

void BusyScreen::SetStatus(int32_t total, const std::string& message, const std::string& detail) {
  SetStatusText(message);
  // A total of 0 becomes 1, so the first Pump fills the bar.
  steps_total_ = total == 0 ? 1 : total;
  steps_done_ = 0;
  up_ = true;
  Draw();
}

void BusyScreen::Pump() {
  ++steps_done_;
  Draw();
  LetMessagesThrough();
}

bool BusyScreen::ShowProgress(const std::string& message) {
  SetStatusText(message);
  Draw();
  LetMessagesThrough();
  return !(pump_.ending && pump_.ending());
}

void BusyScreen::SetStatusText(const std::string& message) {
  status_ = message;
  status_width_ = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(status_) : 0;
}

void BusyScreen::LetMessagesThrough() {
  if (!pump_.take || !pump_.dispatch) return;
  SuspendedRoot suspended;
  platform::WindowMessage message;
  // The count is tested before take, so no message beyond the limit is removed from the queue; a
  // quit message is taken and counted but not dispatched.
  for (int taken = 0; taken < kMessagesPerStep && pump_.take(message); ++taken)
    if (message.message != platform::msg::kQuit) pump_.dispatch(message);
}

void BusyScreen::Finish() {
  up_ = false;
  SetCursorShape(kArrowCursor);
  if (!size_changed_) return;
  // Cleared before the layout runs; one pass serves however many size changes were noted.
  size_changed_ = false;
  if (Control* root = Toolkit().Window.DocumentRoot) root->Relayout();
}

void BusyScreen::NoteSizeChange() {
  if (up_) size_changed_ = true;
}

// The product is formed in double, so a large step count cannot overflow it; a box 320 wide at 3
// of 7 steps gives 137.
int32_t BusyScreen::BarWidth() const {
  if (steps_total_ <= 0) return 0;
  return static_cast<int32_t>(static_cast<double>(box_width_) * steps_done_ / steps_total_);
}

// A 1280 x 800 window with line height 16 gives width 320, left 480 and top 392.
void BusyScreen::PlaceBox() {
  const WindowState& window = Toolkit().Window;
  box_width_ = window.Width / 4;
  box_left_ = window.Width / 2 - (window.Width / 4) / 2;
  box_top_ = window.Height / 2 - LineHeight() / 2;
}

void BusyScreen::Draw() {
  PlaceBox();
  // Placing and capping come before the early returns, so the getters are up to date even when
  // nothing can be drawn.
  if (steps_done_ > steps_total_) steps_done_ = steps_total_;
  if (!platform::IsGLContextCurrent()) return;
  WindowState& window = Toolkit().Window;
  // A window destroyed from outside takes no frame; its close request ends the run after the load.
  if (window.MainWindow != nullptr && window.MainWindow->Lost()) return;
  if (window.StereoMode != 0) {
    window.DrawBuffer = GL_BACK;  // both back buffers in quad-buffered stereo
    glDrawBuffer(GL_BACK);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  if (window.StereoMode == 1) {
    const int half = window.TwoView ? window.Width / 2 : window.Width;
    window.CurrentEye = 0;
    SetHalfViewport(half, 0);
    DrawBox();
    window.CurrentEye = 1;
    SetHalfViewport(half, half);
  }
  // In side-by-side stereo this is the second eye, in the half viewport set just above; otherwise
  // it is the only box drawn.
  DrawBox();
  if (window.MainWindow != nullptr) window.MainWindow->SwapBuffers();
}

void BusyScreen::DrawBox() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  // Saves the colour, line width and texture state changed below, so that PopAttrib gives them
  // back to the caller.
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_TEXTURE_2D);
  SetCursorShape(kWaitCursor);

  const int32_t right = box_left_ + box_width_;
  const int32_t bottom = box_top_ + box_height_;
  glColor4ub(DefaultBorderColor.r, DefaultBorderColor.g, DefaultBorderColor.b, alpha);
  glRecti(box_left_, box_top_, box_left_ + BarWidth(), bottom);

  glColor4ub(TintColor.r, TintColor.g, TintColor.b, alpha);
  glLineWidth(1.25f);
  glBegin(GL_LINE_STRIP);
  glVertex2i(box_left_, box_top_);
  glVertex2i(box_left_, bottom);
  glVertex2i(right, bottom);
  glVertex2i(right, box_top_);
  glVertex2i(box_left_, box_top_);
  glEnd();

  if (Toolkit().DefaultFont) Toolkit().DefaultFont->DrawText(status_, box_left_ + box_width_ / 2 - status_width_ / 2, box_top_ + 2);
  GL::PopAttrib();
}

BusyScreen& GetLoadingScreen() {
  static BusyScreen* const screen = new BusyScreen;  // never deleted: loaders may run until exit
  return *screen;
}
