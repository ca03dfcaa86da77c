// support/ScriptedInput.h
// Drives the toolkit's input the way the window procedure does: every mouse action becomes a
// platform::WindowMessage handed to HandleMouseMessage (queue + process), every key a message
// handed to DeliverKeyMessage after the keyboard-state tables are updated. The driver remembers
// the pointer position and the held buttons, so messages carry the same wparam bits as the
// platform layer's. GUI thread (the test's thread).
//
//   ScriptedInput input;
//   input.MoveTo(40, 30);
//   input.LeftDown(); input.MoveBy(5, 0); input.LeftUp();   // a drag
//   input.LeftClickAt(40, 30);                              // move, press, release
//   input.KeyDown(platform::vk::kLeft); input.Char('a');
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowMessage.h"

class ScriptedInput {
 public:
  void MoveTo(int x, int y);
  void MoveBy(int dx, int dy) { MoveTo(x_ + dx, y_ + dy); }
  void LeftDown();
  void LeftUp();
  void RightDown();
  void RightUp();
  // Move to the point, press and release without moving.
  void LeftClickAt(int x, int y);
  void RightClickAt(int x, int y);
  // Press at `from`, move in `steps` equal steps to `to`, release.
  void LeftDrag(int fromX, int fromY, int toX, int toY, int steps);
  // One wheel notch per unit: positive away from the user (up), negative towards.
  void Wheel(int notches);

  // A key press: the keyboard tables trade places and show the key down, then the key-down message.
  void KeyDown(int virtualKey);
  // A key release: the tables trade places and show the key up; nothing is delivered.
  void KeyUp(int virtualKey);
  // A character message (Windows-1252 code).
  void Char(unsigned char character);
  void Type(const std::string& text);

  // Any message, as the platform layer would send it.
  void Send(const platform::WindowMessage& message);

  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  uint64_t ButtonBits() const;
  void SendMouse(uint32_t message, uint64_t wparam);
  void UpdateKeyTables(int virtualKey, bool down);

  int x_ = 0;
  int y_ = 0;
  bool left_ = false;
  bool right_ = false;
};
