/*
 * Keeps the settings of a transfer function and turns them into the colour table that is uploaded
 * as a texture. The setters only store values, so a change shows after the next build.
 * BuildTransferTable fills the table from the control points and hands over to BuildWindowRamp
 * when there are fewer than two. Both builds first fit the table to the texture limit, and return
 * the texture without an upload when that leaves no table.
 */
#include "volume/UseTransferFunction.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// The table index of a normalised position: rounded down, held inside the table.
int64_t TableIndex(float position, uint32_t size) {
  // The limits are tested while the value is still a double, so an infinite or huge position never
  // reaches the integer cast. The size must be at least 1, which ClampTableSize ensures. With 4096
  // entries 0.5 gives 2048, and 1.0 gives 4096, held to 4095.
  const double product = std::floor(static_cast<double>(position) * static_cast<double>(size));
  if (!(product > 0)) return 0;  // also NaN
  if (product >= static_cast<double>(size) - 1) return static_cast<int64_t>(size) - 1;
  return static_cast<int64_t>(product);
}

TransferEntry ColorOf(const TransferFunctionPreset& point) {
  return {point.color[0] / 255.0f, point.color[1] / 255.0f, point.color[2] / 255.0f, point.opacity};
}
}  // namespace

UseTransferFunction::UseTransferFunction() { BuildWindowRamp(); }

UseTransferFunction::~UseTransferFunction() {
  window_lock_.Destroy();
  control_point_lock_.Destroy();
  color_lock_.Destroy();
}

void UseTransferFunction::SetControlPoints(const TransferFunctionPresetList& points) {
  ScopedLock lock(control_point_lock_);
  control_points_ = points;
}

TransferFunctionPresetList UseTransferFunction::GetControlPoints() {
  ScopedLock lock(control_point_lock_);
  // Points at equal positions may come out in either order, as std::sort is not stable. The copy
  // holds the same point objects as the stored list.
  std::sort(control_points_.begin(), control_points_.end(),
            [](const auto& a, const auto& b) { return a->position < b->position; });
  return control_points_;
}

void UseTransferFunction::AddControlPoint(const std::shared_ptr<TransferFunctionPreset>& point) {
  ScopedLock lock(control_point_lock_);
  control_points_.push_back(point);
}

void UseTransferFunction::RemoveControlPoint(const std::shared_ptr<TransferFunctionPreset>& point) {
  ScopedLock lock(control_point_lock_);
  const auto found = std::find(control_points_.begin(), control_points_.end(), point);
  if (found != control_points_.end()) control_points_.erase(found);
}

void UseTransferFunction::SetWindowMinimum(float value) {
  ScopedLock lock(window_lock_);
  window_minimum_ = value < span_low_ ? span_low_ : value;
  if (window_minimum_ > window_maximum_) window_maximum_ = window_minimum_;
}

void UseTransferFunction::SetWindowMaximum(float value) {
  ScopedLock lock(window_lock_);
  window_maximum_ = value > span_high_ ? span_high_ : value;
  if (window_minimum_ > window_maximum_) window_minimum_ = window_maximum_;
}

void UseTransferFunction::SetValueSpan(float low, float high) {
  // Written so that NaN is refused too. Low below high is what std::clamp needs and what keeps
  // SpanFraction from dividing by zero.
  if (!(low < high)) return;
  ScopedLock lock(window_lock_);
  span_low_ = low;
  span_high_ = high;
  window_minimum_ = std::clamp(window_minimum_, low, high);
  window_maximum_ = std::clamp(window_maximum_, low, high);
}

void UseTransferFunction::GetValueSpan(float& low, float& high) {
  ScopedLock lock(window_lock_);
  low = span_low_;
  high = span_high_;
}

float UseTransferFunction::SpanFraction(float value) {
  ScopedLock lock(window_lock_);
  return static_cast<float>((static_cast<double>(value) - span_low_) / (span_high_ - span_low_));
}

float UseTransferFunction::SpanValue(float fraction) {
  ScopedLock lock(window_lock_);
  // Weighted so that the ends give the span's ends exactly.
  const double f = fraction;
  return static_cast<float>(span_low_ * (1.0 - f) + span_high_ * f);
}

float UseTransferFunction::GetWindowMinimum() { return LockedCopy(window_lock_, window_minimum_); }

float UseTransferFunction::GetWindowMaximum() { return LockedCopy(window_lock_, window_maximum_); }

void UseTransferFunction::GetTextureColor(uint8_t color[4]) {
  ScopedLock lock(color_lock_);
  std::copy(window_color_, window_color_ + 4, color);
}

bool UseTransferFunction::ClampTableSize() {
  const int32_t limit = TheVolumeGraphics().MaxTextureSize();
  const uint32_t maximum = limit > 0 ? static_cast<uint32_t>(limit) : 0;
  // The lowered size is stored: after a build without a context it is 0, and later builds find
  // nothing to do until SetTableSize sets another.
  if (table_size_ >= maximum) table_size_ = maximum;
  try {
    table_.resize(table_size_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return !table_.empty() && table_.size() == table_size_;
}

void UseTransferFunction::UploadTable() {
  TheVolumeGraphics().UploadTransferTable(transfer_texture_, table_);
}

const GLTexture& UseTransferFunction::BuildTransferTable() {
  if (!ClampTableSize()) return transfer_texture_;
  std::fill(table_.begin(), table_.end(), TransferEntry{});
  const TransferFunctionPresetList points = GetControlPoints();
  if (points.size() < 2) return BuildWindowRamp();
  float low = 0, high = 1;
  GetValueSpan(low, high);
  const auto spanned = [&](float position) { return (position - low) / (high - low); };
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    // Points at 0.25 and 0.5 on a 0..1 span give entries 1024 and 2048 of 4096; an alpha going
    // from 0 to 1 is then 0.5 at entry 1536. A point outside the span lands on the first or last
    // entry.
    const int64_t ia = TableIndex(spanned(points[k]->position), table_size_);
    const int64_t ib = TableIndex(spanned(points[k + 1]->position), table_size_);
    TransferEntry c = ColorOf(*points[k]);
    const TransferEntry e = ColorOf(*points[k + 1]);
    const float steps = static_cast<float>(ib - ia);
    // Two points on one entry leave no distance to divide by; the zero step writes that entry
    // once, in the first point's colour.
    const TransferEntry step = ia == ib ? TransferEntry{}
                                        : TransferEntry{(e.r - c.r) / steps, (e.g - c.g) / steps,
                                                        (e.b - c.b) / steps, (e.a - c.a) / steps};
    // A later point placed before an earlier one cannot happen: the list is sorted.
    for (int64_t j = ia; j <= ib; ++j) {
      // Both ends are written, so neighbouring segments share an entry. The later one starts again
      // from its point's exact colour, which drops the rounding gathered by the additions.
      table_[static_cast<std::size_t>(j)] = c;
      c = {c.r + step.r, c.g + step.g, c.b + step.b, c.a + step.a};
    }
  }
  UploadTable();
  return transfer_texture_;
}

const GLTexture& UseTransferFunction::BuildWindowRamp() {
  uint8_t color[4];
  GetTextureColor(color);
  const TransferEntry full{color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f,
                           color[3] / 255.0f};
  if (!ClampTableSize()) return transfer_texture_;

  ScopedLock lock(window_lock_);
  if (window_minimum_ > window_maximum_) std::swap(window_minimum_, window_maximum_);
  const float last = static_cast<float>(table_.size() - 1);
  auto bound = [&](float value) {
    // A window of 0.25..0.75 on a 0..1 span gives 1024 and 3072 with 4096 entries, so entry 2048
    // gets half the colour. An upper bound of 1 scales to 4096 and is held to 4095.
    const float scaled = static_cast<float>(table_size_) * (value - span_low_) / (span_high_ - span_low_);
    if (scaled <= 0) return 0.0f;
    return scaled > last ? last : scaled;
  };
  const float lo = bound(window_minimum_), hi = bound(window_maximum_);
  const auto first_ramp = static_cast<std::size_t>(lo), last_ramp = static_cast<std::size_t>(hi);
  for (std::size_t i = 0; i < first_ramp; ++i) table_[i] = TransferEntry{};
  // With lo = hi the ramp is the one entry that the full colour overwrites below.
  if (hi > lo) {
    for (std::size_t i = first_ramp; i <= last_ramp; ++i) {
      const float t = (static_cast<float>(i) - lo) / (hi - lo);
      table_[i] = {full.r * t, full.g * t, full.b * t, full.a};
    }
  }
  // Starts on the ramp's last entry, so at least one entry has the full colour even when the
  // window lies at the top.
  for (std::size_t i = last_ramp; i < table_.size(); ++i) table_[i] = full;
  UploadTable();
  return transfer_texture_;
}
