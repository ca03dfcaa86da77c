// gui/BusyScreen.h
// The progress box that replaces the whole window while a long load runs on the GUI thread: a bar
// that fills step by step with one status line in it. A loader uses it as
//   BusyScreen& busy = GetLoadingScreen();
//   busy.SetStatus(steps, "Loading Scans...", "  SeriesSet::Load");
//   for (each step) { ...; busy.Pump(); }
//   busy.Finish();
// Each Pump draws the box and lets at most 25 waiting window messages through, with the document
// root of WindowState emptied meanwhile: the document's passes do nothing and mouse messages are
// dropped, while keys still reach the keyboard-focus control. While the box is up the window
// procedure draws no frames of its own, does not step slices and keeps size changes for Finish.
//
// One program-wide instance (GetLoadingScreen), created on first use and never deleted; GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/WindowMessage.h"

class BusyScreen {
 public:
  static constexpr int kMessagesPerStep = 25;
  static constexpr int32_t kBoxHeight = 20;

  // Where Pump takes waiting messages from (without waiting) and whom it hands them to, and
  // whether one of them asked the run to end. Start-up installs the main window's queue and
  // procedure; without them Pump lets no message through and the run never counts as ending.
  struct MessagePump {
    std::function<bool(platform::WindowMessage&)> take;
    std::function<void(const platform::WindowMessage&)> dispatch;
    std::function<bool()> ending;
  };

  BusyScreen() = default;  // 0 of 0 steps, no status, down

  // Starts a load: the message becomes the status (the detail is not shown), steps total =
  // `total` (0 counts as 1), steps done = 0; puts the box up and draws it.
  void SetStatus(int32_t total, const std::string& message, const std::string& detail);
  // One step done: draws, then lets at most kMessagesPerStep waiting messages through with
  // WindowState::DocumentRoot emptied, and puts the root back.
  void Pump();
  // Within a long step: the status becomes the message (a count, as a rule), then the box is drawn
  // and messages let through as Pump does, without counting a step. False once the user has asked
  // the run to end (the window closed, Shift+Escape), so that the loader can stop at once.
  bool ShowProgress(const std::string& message);
  // One whole frame of the box (both halves in side-by-side stereo), swapped to the window. The
  // box is placed from the window size every time; drawing needs a current OpenGL context and a
  // window that was not destroyed from outside.
  void Draw();
  // The loader's end of a load: the box comes down, the pointer becomes the arrow, and a window
  // size change that arrived during the load lays the document root out now.
  void Finish();
  // The window procedure reports a size change it could not lay out (the root was empty).
  void NoteSizeChange();

  bool IsUp() const { return up_; }
  int32_t StepsDone() const { return steps_done_; }
  int32_t StepsTotal() const { return steps_total_; }
  const std::string& Status() const { return status_; }
  int32_t BoxLeft() const { return box_left_; }
  int32_t BoxTop() const { return box_top_; }
  int32_t BoxWidth() const { return box_width_; }
  // The part of the box the bar fills, in pixels (steps done never count above the total).
  int32_t BarWidth() const;

  void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }

 private:
  void PlaceBox();
  void DrawBox();
  void SetStatusText(const std::string& message);
  void LetMessagesThrough();

  int32_t steps_done_ = 0;
  int32_t steps_total_ = 0;
  int32_t box_left_ = 0, box_top_ = 0, box_width_ = 0, box_height_ = kBoxHeight;
  int32_t status_width_ = 0;
  std::string status_;
  bool up_ = false;
  bool size_changed_ = false;
  MessagePump pump_;
};

// The one busy screen of the program, made on first use.
BusyScreen& GetLoadingScreen();
