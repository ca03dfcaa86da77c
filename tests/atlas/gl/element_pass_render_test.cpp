// The element passes draw shown structures in their colour, highlighted ones in blue, and the
// hidden-layer pass the hidden ones in blue; the fixture checks the nesting after every frame.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "atlas/ComplexObject.h"
#include "atlasviews/ElementDrawing.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/ElementWriter.h"
#include "gui/GLPrimitiveRestart.h"
#include "gui/GLTaskQueue.h"
#include "support/GLTestFixture.h"

namespace {

class ElementPassRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    ObjectStateRegistry::Reset();
    // Two boxes side by side in window units, in layers 1 and 2.
    Attach(201, 1, {20, 40, -10}, {100, 120, 10});
    Attach(202, 2, {160, 40, -10}, {240, 120, 10});
    ScopedLock hold(ObjectStateRegistry::Lock());
    auto& layers = ObjectStateRegistry::LayerLists();
    layers.assign(3, {});
    layers[1].push_back(ObjectStateRegistry::GetOrCreate(201));
    layers[2].push_back(ObjectStateRegistry::GetOrCreate(202));
  }
  void TearDown() override {
    ObjectStateRegistry::Reset();
    GLTestFixture::TearDown();
  }
  static void Attach(int32_t uid, int32_t layer, const std::array<double, 3>& lo,
                     const std::array<double, 3>& hi) {
    const atlasgen::ElementModel box = atlasgen::BoxModel(uid, lo, hi);
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    state->Layer = layer;
    state->AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
  }
};

TEST_F(ElementPassRender, ShownHighlightedAndHiddenStructuresTakeTheirColours) {
  ObjectState* first = ObjectStateRegistry::GetOrCreate(201);
  first->ShowLeft = true;
  first->Color = {0, 255, 0, 255};
  RenderFrame([] {
    GLTaskQueue::Shared().RunAll();
    Element::DrawLayersTransformed(glm::dmat4(1.0));
  });
  EXPECT_TRUE(PixelIs(60, 80, {0, 255, 0, 255}));
  EXPECT_TRUE(PixelIs(200, 80, {0, 0, 0, 255}));  // hidden: not drawn by the layer pass

  first->Highlighted = true;
  std::vector<GLClipPlane> none;
  RenderFrame([&] {
    Element::DrawLayersTransformed(glm::dmat4(1.0));
    Element::DrawHiddenLayer(2, none, glm::dmat4(1.0));
    Element::DrawHiddenLayer(7, none, glm::dmat4(1.0));  // no such layer: nothing
  });
  EXPECT_TRUE(PixelIs(60, 80, {25, 25, 255, 255}));
  EXPECT_TRUE(PixelIs(200, 80, {0, 0, 255, 255}));
  EXPECT_FALSE(GL::PrimitiveRestartEnabled());
}

}  // namespace
