// support/VolumeProgramsFixture.h
// The GL fixture with the volumes' GL side installed and every shader program compiled, as the
// slice, editor and ray-cast tests of scan volumes need. Header only; for test programs that link
// the volumes. A derived SetUp calls this one first and returns on a fatal failure.
#pragma once

#include <memory>

#include "support/GLTestFixture.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"

class VolumeProgramsFixture : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
  }
};
