// atlas/ObjectState.h
// The state of one anatomical structure, keyed by its UID: the sides it is shown on, its layer,
// colour and highlight, its name entry and diagnostic record, its outlines (filed also by path
// number and step) and 3D models, and its place in the structure hierarchy.
// Registered states are owned by the ObjectStateRegistry and live for the whole run; a state may
// also be embedded unregistered in another object (a slice's drawn areas). Outlines, parents and
// children are not owned. The registry's lock guards the lists (see ObjectStateRegistry.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "atlas/CurrentDrawSettings.h"
#include "atlas/GLClipPlane.h"
#include "atlas/NameEntry.h"

class BezierObject;
class RenderObject;
struct DiagnosticEntry;

class ObjectState {
 public:
  explicit ObjectState(int32_t uid) : Uid(uid) {}
  ~ObjectState();
  ObjectState(const ObjectState&) = delete;
  ObjectState& operator=(const ObjectState&) = delete;

  // Files an outline under the state; makes the state's name entry from it when it has none.
  // A null outline is ignored. Takes the registry lock.
  void AddOutline(BezierObject* outline);
  // Adds a 3D model; from then on the structure is drawn by its models, so its outlines drop
  // their points and fill. Takes the registry lock.
  void AttachModel(std::shared_ptr<RenderObject> model);
  // Drops the given outlines from Outlines and PathOutlines (they are about to be deleted).
  // Takes the registry lock.
  void ForgetOutlines(const std::unordered_set<BezierObject*>& outlines);
  // Append once; never the state itself. Take the registry lock.
  void AddParent(ObjectState* parent);
  void AddChild(ObjectState* child);
  // The workers of the hierarchy walks; the caller empties the registry's visited set first.
  // With recurse, the same change goes to every child; a state already visited is skipped.
  void SetVisibilityRecursive(bool set_left, bool set_right, bool left, bool right, bool recurse);
  void SetColorRecursive(const Rgba& color, bool recurse);

  // ---- Model hit tests (ModelPicking.cpp); each model is queried under its own lock ----
  // The segment from p to q meets a model.
  bool SegmentHitsModel(const glm::dvec3& p, const glm::dvec3& q) const;
  // p' lies far before p and q' far beyond q: both p'->q and p->q' meet one model, so p->q lies
  // inside that closed model.
  bool LineCrossesInside(const glm::dvec3& far_p, const glm::dvec3& p, const glm::dvec3& q,
                         const glm::dvec3& far_q) const;
  // Any model hit from p to q; each hit nearer to p than best replaces it.
  bool NearestModelHit(const glm::dvec3& p, const glm::dvec3& q, glm::dvec3& best) const;

  const int32_t Uid;
  bool ShowLeft = false;
  bool ShowRight = false;
  int32_t Layer = -1;  // -1: none yet
  Rgba Color = {168, 168, 168, 255};
  Rgba DefaultColor = {255, 255, 255, 255};
  bool Highlighted = false;
  const DiagnosticEntry* DiagnosticInfo = nullptr;
  ::NameEntry* NameEntry =
      nullptr;  // the registry's own entry when made from an outline, else the name table's
  std::vector<BezierObject*> Outlines;
  std::map<int32_t, std::map<int32_t, std::vector<BezierObject*>>> PathOutlines;
  std::vector<std::shared_ptr<RenderObject>> Models;
  std::vector<ObjectState*> Parents;
  std::vector<ObjectState*> Children;

 private:
  std::unique_ptr<::NameEntry> ownName_;  // an entry made from an outline
};
