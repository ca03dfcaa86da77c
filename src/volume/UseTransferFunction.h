// volume/UseTransferFunction.h
// The transfer function of one scan volume (a base of BasicVolumeTexture): an intensity window,
// an unordered list of control points, a window colour, and the lookup table built from them,
// which VolumeGraphics uploads as the transfer texture. Intensities are normalised voxel values
// (0..1 for 8-bit data); the table spans the value span, 0..1 unless the owner sets the span of
// values that leave it: entry i of n stands for low + (high - low) * i / n, and the slice program
// looks voxels up at the same place.
//
// Thread: the window, the control points and the colour each sit behind their own lock and may
// be read and written from any thread through the accessors; no accessor holds two locks. The
// table size, the table and the texture have no lock: only the two builds touch them, on the
// thread that owns the OpenGL context.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LazyLock.h"
#include "gui/GLTexture.h"
#include "volume/TransferFunctionPreset.h"
#include "volume/VolumeGraphics.h"

class UseTransferFunction {
 public:
  static constexpr uint32_t kDefaultTableSize = 4096;

  UseTransferFunction();  // builds the first window ramp (nothing is uploaded without a context)
  virtual ~UseTransferFunction();
  UseTransferFunction(const UseTransferFunction&) = delete;
  UseTransferFunction& operator=(const UseTransferFunction&) = delete;

  // Control points. The list holds shared objects: a list copied into two volumes moves together.
  void SetControlPoints(const TransferFunctionPresetList& points);
  // Sorts the stored list by position (in place), then returns a copy.
  TransferFunctionPresetList GetControlPoints();
  void AddControlPoint(const std::shared_ptr<TransferFunctionPreset>& point);  // appended unsorted
  // Removes the first entry that is this very object; nothing when it is absent.
  void RemoveControlPoint(const std::shared_ptr<TransferFunctionPreset>& point);

  // The window, inside the value span. The minimum is raised to the span's low end and the
  // maximum lowered to its high end; the other bound follows when they would cross (so a minimum
  // above the span carries the maximum with it).
  void SetWindowMinimum(float value);
  void SetWindowMaximum(float value);
  float GetWindowMinimum();
  float GetWindowMaximum();
  // The intensities the table spans (low below high; else ignored); the window is held inside.
  void SetValueSpan(float low, float high);
  void GetValueSpan(float& low, float& high);
  // Where a value lies across the value span (its low end 0, its high end 1), and back: the
  // editor places, and the programs look up, every value by these.
  float SpanFraction(float value);
  float SpanValue(float fraction);

  // The window colour, RGBA; white, and never changed by the program.
  void GetTextureColor(uint8_t color[4]);

  // The table size the next build uses (the owner sets it to its histogram's bin count); a build
  // lowers it to the maximum texture size, which is 0 without a current OpenGL context.
  void SetTableSize(uint32_t size) { table_size_ = size; }
  uint32_t TableSize() const { return table_size_; }
  const std::vector<TransferEntry>& TransferTable() const { return table_; }
  const GLTexture& TransferTexture() const { return transfer_texture_; }

  // The table from the sorted control points, linear between neighbours and transparent black
  // outside them; with fewer than two points the window ramp. Uploads it; returns the texture.
  const GLTexture& BuildTransferTable();
  // Transparent black below the window, black to the window colour across it (alpha constant),
  // the full colour above it. Uploads it; returns the texture.
  const GLTexture& BuildWindowRamp();

 private:
  // Lowers the size to the texture limit and sizes the table; false when there is nothing to build.
  bool ClampTableSize();
  void UploadTable();

  LazyLock window_lock_;
  float window_minimum_ = 0.0f;
  float window_maximum_ = 1.0f;
  float span_low_ = 0.0f;  // under the window lock too
  float span_high_ = 1.0f;
  LazyLock control_point_lock_;
  TransferFunctionPresetList control_points_;
  LazyLock color_lock_;
  uint8_t window_color_[4] = {255, 255, 255, 255};
  uint32_t table_size_ = kDefaultTableSize;
  std::vector<TransferEntry> table_;
  GLTexture transfer_texture_;
};
