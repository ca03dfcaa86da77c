// volume/SharedHolder.h
// A shared pointer behind its own lock: Get hands out a copy taken under the lock, so a holder
// can be read from one thread while another replaces or uses what it points to under Lock().
// A holder may let go of what it holds and make it again at its next use. Any thread.
#pragma once

#include <functional>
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
    Held();
    return held_;
  }

 protected:
  // Guards the pointer and every use of what it points to.
  LazyLock& Lock() { return lock_; }
  // Under Lock(); made again first when it was let go (nullptr when that fails).
  T* Held() {
    if (!held_ && make_again_) held_ = make_again_();
    return held_.get();
  }
  // Lets go of what it holds (those who took it with Get keep theirs); make_again gives it back at
  // the next use, and it is held from then on.
  void LetGo(std::function<std::shared_ptr<T>()> make_again) {
    ScopedLock hold(lock_);
    held_.reset();
    make_again_ = std::move(make_again);
  }

 private:
  LazyLock lock_;
  std::shared_ptr<T> held_;
  std::function<std::shared_ptr<T>()> make_again_;
};
