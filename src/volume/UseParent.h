// volume/UseParent.h
// A weak link from an object to the one that holds it; empty until the holder adopts it. The
// link never keeps the holder alive. Set on the thread that adopts; read from any thread.
#pragma once

#include <memory>

template <class Parent>
class UseParent {
 public:
  std::shared_ptr<Parent> GetParent() const { return parent_.lock(); }
  void SetParent(const std::weak_ptr<Parent>& parent) { parent_ = parent; }

 private:
  std::weak_ptr<Parent> parent_;
};
