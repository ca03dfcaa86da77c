// volume/SharedHolder.h
// A shared pointer behind its own lock: Get hands out a copy taken under the lock, so a holder
// can be read from one thread while another replaces or uses what it points to under Lock().
// Any thread.
#pragma once

#include <memory>
#include <utility>

#include "core/LazyLock.h"

template <typename T>
class SharedHolder {
 public:
  explicit SharedHolder(std::shared_ptr<T> held) : held_(std::move(held)) {}
  ~SharedHolder() { lock_.Destroy(); }
  SharedHolder(const SharedHolder&) = delete;
  SharedHolder& operator=(const SharedHolder&) = delete;

  std::shared_ptr<T> Get() {
    ScopedLock hold(lock_);
    return held_;
  }

 protected:
  // Guards the pointer and every use of what it points to.
  LazyLock& Lock() { return lock_; }
  T* Held() const { return held_.get(); }

 private:
  LazyLock lock_;
  std::shared_ptr<T> held_;
};
