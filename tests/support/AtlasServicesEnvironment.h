// support/AtlasServicesEnvironment.h
// The set-up of a test program whose tests load or draw atlas data through the toolkit, as the
// program's start-up does: the toolkit's services (window size, busy screen, tessellated fills,
// mesh uploads through the GL task queue) are installed before the first test and the quiet ones
// put back after the last. Each such program registers it once:
//   const testing::Environment* const kAtlasServices =
//       testing::AddGlobalTestEnvironment(new AtlasServicesEnvironment);
// GoogleTest owns the environment; the test thread only.
#pragma once

#include <gtest/gtest.h>

#include "atlasviews/ToolkitAtlasServices.h"

class AtlasServicesEnvironment : public testing::Environment {
 public:
  void SetUp() override { InstallAtlasServices(&services_); }
  void TearDown() override { InstallAtlasServices(nullptr); }

 private:
  ToolkitAtlasServices services_;
};
