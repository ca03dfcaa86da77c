// volume/Histogram.h
// The histogram of a volume's voxel values: one row of bins per colour channel, each row divided
// by its largest bin (0..1), optionally in the display form that lifts small counts (fourth root).
// The volume builds it at upload; the transfer table takes its bin count; the editor draws it.
//
// Drawing lives with the GL code: both cached drawings (outline and bars) watch Revision(), which
// every build and every display compression sets to a new program-wide value, so any rebuild
// invalidates both (GLDisplayList::Watch(RevisionField())). Owned by value by its volume; GL
// thread only, no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Histogram {
 public:
  Histogram() = default;  // no rows, bin count 0
  // Builds at once from values interleaved by channel (value i belongs to channel i % channels).
  Histogram(int32_t bin_count, const float* values, std::size_t count, int32_t channels,
            bool clear_ends);

  // Rows of bin_count bins, one per channel. The bin of a value v is
  // trunc((v - lo) / (hi - lo) * (bin_count - 1)) in single precision, held to 0..bin_count - 1,
  // where lo and hi are the smallest and largest of all values; every value lands in bin 0 when
  // hi = lo. clear_ends zeroes the first and last bin before each row is divided by its maximum.
  void Build(int32_t bin_count, const float* values, std::size_t count, int32_t channels,
             bool clear_ends);
  // The same with lo and hi given, and each value in the bin where a transfer table of bin_count
  // entries over lo..hi holds it: trunc((v - lo) / (hi - lo) * bin_count) in double precision
  // from the single-precision fraction, held to 0..bin_count - 1. Bin b is drawn at b / bin_count,
  // coloured by table entry b: the bar, the value's place and its table entry then agree.
  // A large volume is counted on up to `threads` threads (Build takes every processor).
  void BuildOver(float lo, float hi, int32_t bin_count, const float* values, std::size_t count,
                 int32_t channels, bool clear_ends, std::size_t threads);
  // The display form: every bin becomes its fourth root, then each row is divided by its new
  // maximum.
  Histogram DisplayForm() const;

  int32_t BinCount() const { return bin_count_; }
  const std::vector<std::vector<float>>& Rows() const { return rows_; }
  int32_t Revision() const { return revision_; }
  const int32_t* RevisionField() const { return &revision_; }

 private:
  void TouchRevision();
  // Counts each channel's values into the bins bin_of gives, a large volume in pieces on up to
  // `threads` threads, then clears the ends and divides.
  template <typename BinOf>
  void BuildRows(int32_t bin_count, const float* values, std::size_t count, int32_t channels,
                 bool clear_ends, std::size_t threads, BinOf bin_of);

  std::vector<std::vector<float>> rows_;
  int32_t bin_count_ = 0;
  int32_t revision_ = 0;
};
