// atlas/PointPickCallback.h
// The body area's optional point-pick callback: a function taking a user pointer and the three
// coordinates of the cursor point (slice coordinates), called when the user clicks a slice view;
// the displacement tool is its one user. Held by value in the BodyArea; GUI thread only.
#pragma once

using PointPickFunction = void (*)(void* user, double x, double y, double z);

struct PointPickCallback {
  PointPickFunction function = nullptr;
  void* user = nullptr;  // not owned

  void Set(PointPickFunction f, void* u) {
    function = f;
    user = u;
  }
  void Clear() { Set(nullptr, nullptr); }
  bool IsSet() const { return function != nullptr; }
  // Calls the function with the point; false (nothing called) while none is set. The callback may
  // clear itself while it runs.
  bool Call(double x, double y, double z) const {
    if (function == nullptr) return false;
    const PointPickFunction f = function;
    f(user, x, y, z);
    return true;
  }
};
