// The attached structures of a series volume: the list and its drawing.
#include <GL/glew.h>

#include <algorithm>


#include "gui/GLNesting.h"
#include "volume/SeriesVolume.h"

namespace {
// One instance, built on first use and shared by the installer and every volume's draws, so an
// install replaces the pass for all of them.
AttachedStructurePass& Pass() {
  static AttachedStructurePass pass;
  return pass;
}

void SetHalfOpacities() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program == 0) return;
  for (const char* name : {"Opacity", "LeftOpacity", "RightOpacity"}) {
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    // The location is -1 for a name the program doesn't use, so a shader may have just some of the
    // three. Uniform values belong to the program, not the attribute stack, so 0.5 stays set after
    // PopAttrib.
    if (location >= 0) glUniform1f(location, 0.5f);
  }
}
}  // namespace

void InstallAttachedStructurePass(AttachedStructurePass pass) { Pass() = std::move(pass); }
const AttachedStructurePass& TheAttachedStructurePass() { return Pass(); }

SeriesVolume::~SeriesVolume() { attachment_lock_.Destroy(); }

void SeriesVolume::AddAttachment(std::shared_ptr<AttachedStructure> structure) {
  // Removal and drawing dereference each entry unchecked, so no empty pointer may enter the list.
  if (!structure) return;
  ScopedLock hold(attachment_lock_);
  attachments_.push_back(std::move(structure));
}

void SeriesVolume::RemoveAttachment(int32_t uid) {
  ScopedLock hold(attachment_lock_);
  attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(),
                                    [uid](const auto& structure) { return structure->Uid() == uid; }),
                     attachments_.end());
}

void SeriesVolume::RemoveAllAttachments() {
  ScopedLock hold(attachment_lock_);
  attachments_.clear();
}

std::vector<std::shared_ptr<AttachedStructure>> SeriesVolume::GetAttachments() {
  return LockedCopy(attachment_lock_, attachments_);
}

template <class DrawOne>
void SeriesVolume::DrawAttachments(const glm::dvec3& move, DrawOne draw_one) {
  GL::PushMatrix();
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glTranslated(move.x, move.y, move.z);
  SetHalfOpacities();
  const AttachedStructurePass& pass = Pass();
  if (pass.begin) pass.begin();
  {
    // Held through the whole loop: an add or remove on another thread waits until the last
    // structure is drawn, which keeps the iteration valid.
    ScopedLock hold(attachment_lock_);
    for (const auto& structure : attachments_)
      if (!structure->IsEmpty()) draw_one(*structure);
  }
  if (pass.end) pass.end();
  // Attributes go first: they include the matrix mode, so PopMatrix then works on the stack that
  // PushMatrix used, even if a structure switched modes.
  GL::PopAttrib();
  GL::PopMatrix();
}

void SeriesVolume::DrawCentred() {
  // For example, 512 voxels at spacing 0.5 span 256, so the models move by -128 on that axis.
  const glm::dvec3 half(dimensions.x * spacing.x / 2, dimensions.y * spacing.y / 2,
                        dimensions.z * spacing.z / 2);
  DrawAttachments(-half, [](AttachedStructure& structure) { structure.Draw(); });
}

void SeriesVolume::DrawSurface(int32_t mode, const glm::dmat4& matrix) {
  DrawAttachments(glm::dvec3(0.0), [mode, &matrix](AttachedStructure& structure) {
    structure.DrawTransformed(mode, matrix);
  });
}
