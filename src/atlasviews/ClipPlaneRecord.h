// atlasviews/ClipPlaneRecord.h
// The six clip planes of the clip-plane tool (the scene holds them, SceneViews), one per side of
// the unit box (index 2 x axis + side): whether the plane clips, the square where it crosses the
// box (the cap drawn over the cut) and the plane in both orientations. Coordinates are fractions of
// the volume, 0..1 on each axis. At most one record is enabled at a time (ClipPlaneSettings sees to
// that). Written by the clip-plane form's rows, read by the preview and the 3D drawing during the
// same frames. GL thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "atlas/GLClipPlane.h"

using PlaneEquation = std::array<double, 4>;  // a, b, c, d: a x + b y + c z + d >= 0 is kept
using CapCorners = std::array<glm::vec3, 4>;

// What the stencil buffer holds where no face has been counted yet; the frame's clear writes it
// once SetCapQuad has run.
constexpr int32_t kCapStencilClear = 127;
constexpr int32_t kClipPlaneCount = 6;

struct ClipPlaneRecord {
  bool enabled = false;
  // The equation loaded into GL; its number is the GL plane (GL_CLIP_PLANE0 + number), -1 until
  // its row first computes the plane. Starts as the plane that keeps everything.
  GLClipPlane plane{{0, 0, 0, 1}, {0, 0, 0}, -1};
  CapCorners corners{};  // the cut across the unit box, in drawing order
  PlaneEquation opposite{0, 0, 0, 0};
};

// The six records, index 0 to 5.
using ClipPlaneRecordSet = std::array<ClipPlaneRecord, kClipPlaneCount>;
// The enabled record, or null when no plane clips.
ClipPlaneRecord* EnabledClipPlaneRecord(ClipPlaneRecordSet& records);
// The enabled record's plane over the unit box (the volume's texture coordinates), none when no
// plane clips: what the ray caster cuts the volume with.
std::optional<glm::dvec4> EnabledClipPlaneEquation(const ClipPlaneRecordSet& records);

// The part of the segment from p to q that the enabled planes keep, as the fractions of the way
// from p to q where it begins and ends; none when they keep nothing of it. p and q are in the
// space the models are drawn in, where the unit box spans `extent` centred on the origin.
std::optional<std::pair<double, double>> KeptPartOfSegment(const ClipPlaneRecordSet& records,
                                                           const glm::dvec3& extent,
                                                           const glm::dvec3& p,
                                                           const glm::dvec3& q);

// The plane through P, Q and R with normal (R - Q) x (Q - P), in single precision; (0, 0, 0, 1)
// (keeps everything) when the points lie on one line within 2^-23.
PlaneEquation PlaneFromPoints(const glm::vec3& p, const glm::vec3& q, const glm::vec3& r);

// The square where the plane across `axis` (0 x, 1 y, 2 z) at `fraction` crosses the unit box.
// The two sides list the corners in opposite orders and so keep opposite halves: side 0 keeps
// x >= f, y <= f and z <= f. Another axis gives four corners at the origin.
CapCorners CutCorners(int32_t axis, int32_t side, float fraction);

// Stores the corners, computes the plane from corners 2, 1, 0 and the opposite plane from 0, 1, 2,
// and makes 127 the stencil clear value (when a GL context is current).
void SetCapQuad(const CapCorners& corners, ClipPlaneRecord& record);
