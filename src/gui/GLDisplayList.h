// gui/GLDisplayList.h
// One OpenGL display list together with the int variables its drawing depends on. The owner asks
// Changed() every frame; while it answers false the list is still valid and is only called. When
// it answers true (no list yet, or a watched variable moved) the owner compiles the list again.
//
//   frame.Watch(&width); frame.Watch(&height);
//   if (frame.Changed()) frame.Compile([&] { DrawQuads(); });
//   frame.Call();
//
// Owned by value by the control that draws it (the watched variables are normally its own fields
// and must outlive it). GUI (OpenGL) thread only; without a current context nothing is made or
// deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class GLDisplayList {
 public:
  GLDisplayList() = default;
  ~GLDisplayList();  // Clear
  GLDisplayList(const GLDisplayList&) = delete;
  GLDisplayList& operator=(const GLDisplayList&) = delete;

  // Adds a variable with its current value; nothing for none or one already watched.
  void Watch(const int32_t* variable);
  // True when no list has been made yet or any watched variable differs from the value recorded
  // at the last check; records the current values either way.
  bool Changed();
  // Deletes the old list and records `draw` into a new one (nothing is drawn while compiling).
  void Compile(const std::function<void()>& draw);
  // Runs the list; nothing while there is none.
  void Call() const;
  // Forgets the watched variables and deletes the list.
  void Clear();

  uint32_t Id() const { return id_; }  // 0 while there is no list

 private:
  void DeleteList();

  uint32_t id_ = 0;
  std::vector<std::pair<const int32_t*, int32_t>> watched_;
};
