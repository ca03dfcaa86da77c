// Plays a key script into the keyboard-focus control through the window-message path, the way a
// keyboard produces it:
//   plain characters          character messages
//   {Left} {Right} {Up} {Down} {Home} {End} {Del}     key-down (and key-up) only
//   {BS} {Tab} {Enter} {Esc}  key-down, then the character (8, 9, 13, 27)
//   {^A} {^C} {^V} {^X} {^Y} {^Z}   Ctrl held, the letter's key-down, then the control character
//   {S-Key} {C-Key} {CS-Key}  the key with Shift, Ctrl or both held
//   {@c} {@a,c}               (text boxes) caret and anchor set directly: both to c, or anchor a, caret c
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "gui/TextBox.h"
#include "platform/VirtualKeys.h"
#include "support/ScriptedInput.h"

inline void PlayKey(ScriptedInput& input, const std::string& key) {
  namespace vk = platform::vk;
  static const std::map<std::string, int> kMotion = {{"Left", vk::kLeft}, {"Right", vk::kRight}, {"Up", vk::kUp},
                                                     {"Down", vk::kDown}, {"Home", vk::kHome}, {"End", vk::kEnd},
                                                     {"Del", vk::kDelete}};
  // Name -> (virtual key, character it types).
  static const std::map<std::string, std::pair<int, unsigned char>> kTyped = {
      {"BS", {vk::kBack, 8}}, {"Tab", {vk::kTab, 9}}, {"Enter", {vk::kReturn, 13}}, {"Esc", {vk::kEscape, 27}}};

  std::string name = key;
  bool shift = false, ctrl = false;
  if (name.rfind("CS-", 0) == 0) {
    shift = ctrl = true;
    name = name.substr(3);
  } else if (name.rfind("S-", 0) == 0) {
    shift = true;
    name = name.substr(2);
  } else if (name.rfind("C-", 0) == 0) {
    ctrl = true;
    name = name.substr(2);
  }
  const bool controlCharacter = name.size() == 2 && name[0] == '^';
  ctrl = ctrl || controlCharacter;
  if (shift) input.KeyDown(vk::kShift);
  if (ctrl) input.KeyDown(vk::kControl);
  if (controlCharacter) {
    input.KeyDown(name[1]);
    input.Char(static_cast<unsigned char>(name[1] - 'A' + 1));
    input.KeyUp(name[1]);
  } else if (kMotion.count(name) != 0) {
    input.KeyDown(kMotion.at(name));
    input.KeyUp(kMotion.at(name));
  } else if (kTyped.count(name) != 0) {
    const auto [virtualKey, character] = kTyped.at(name);
    input.KeyDown(virtualKey);
    input.Char(character);
    input.KeyUp(virtualKey);
  } else {
    ADD_FAILURE() << "unknown key {" << key << "}";
  }
  if (ctrl) input.KeyUp(vk::kControl);
  if (shift) input.KeyUp(vk::kShift);
}

inline void PlayKeys(ScriptedInput& input, TextBox& box, const std::string& script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      input.Char(static_cast<unsigned char>(script[i]));
      continue;
    }
    const std::size_t close = script.find('}', i);
    ASSERT_NE(close, std::string::npos) << script;
    const std::string key = script.substr(i + 1, close - i - 1);
    i = close;
    if (!key.empty() && key[0] == '@') {
      const std::size_t comma = key.find(',');
      box.anchor = std::atoi(key.c_str() + 1);
      box.caret = comma == std::string::npos ? box.anchor : std::atoi(key.c_str() + comma + 1);
      continue;
    }
    PlayKey(input, key);
  }
}
