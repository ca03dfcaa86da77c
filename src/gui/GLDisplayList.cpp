/*
 * Records drawing commands in one OpenGL display list and replays them until a watched int
 * changes. While id_ is 0 there is no list: Changed answers true and Call does nothing, so a
 * Compile that made no list is asked for again at the next check.
 */
#include "gui/GLDisplayList.h"

#include <GL/glew.h>

#include "platform/CurrentGLContext.h"

GLDisplayList::~GLDisplayList() { Clear(); }

void GLDisplayList::Watch(const int32_t* variable) {
  if (variable == nullptr) return;
  for (const auto& entry : watched_) {
    if (entry.first == variable) return;
  }
  watched_.emplace_back(variable, *variable);
}

bool GLDisplayList::Changed() {
  bool changed = id_ == 0;
  // No early exit: each entry must be refreshed, or a second changed variable would cause another
  // rebuild at the next check.
  for (auto& entry : watched_) {
    if (*entry.first != entry.second) changed = true;
    entry.second = *entry.first;
  }
  return changed;
}

void GLDisplayList::Compile(const std::function<void()>& draw) {
  DeleteList();
  if (!platform::IsGLContextCurrent()) return;
  id_ = glGenLists(1);
  if (id_ == 0) return;
  glNewList(id_, GL_COMPILE);
  draw();
  glEndList();
}

void GLDisplayList::Call() const {
  if (id_ != 0) glCallList(id_);
}

void GLDisplayList::Clear() {
  watched_.clear();
  DeleteList();
}

void GLDisplayList::DeleteList() {
  // Without a current context the list went with its context; only the name is forgotten.
  if (id_ != 0 && platform::IsGLContextCurrent()) glDeleteLists(id_, 1);
  id_ = 0;
}
