// The overlay picture: where the form places it when it is loaded and as its sliders and boxes
// move, and the document root drawing it first, under the scene, at its rectangle. Screenshot:
// overlay_under_scene.png next to the test output.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atlasviews/Scene.h"
#include "core/ProgramOptions.h"
#include "gui/PictureControl.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "tools/OverlayImportForm.h"
#include "tools/ScreenOverlay.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/GLDocument.h"

namespace overlay_render_test {

namespace {

const std::string kOutputFolder = TestOutputFolder();
constexpr ColorRGBA kRed{255, 0, 0, 255};
constexpr ColorRGBA kGreen{0, 255, 0, 255};
constexpr ColorRGBA kBlack{0, 0, 0, 255};
constexpr int32_t kBackspace = 8;

// A scene that draws one green square, 150..169 x 110..119 in window pixels.
class GreenSquareScene : public Scene {
 public:
  void OnDraw() override {
    glColor4ub(0, 255, 0, 255);
    glBegin(GL_QUADS);
    glVertex2i(150, 110);
    glVertex2i(170, 110);
    glVertex2i(170, 120);
    glVertex2i(150, 120);
    glEnd();
  }
};

class OverlayRenderTest : public GLTestFixture {
 protected:
  OverlayRenderTest() {
    TheProgramOptions().DicomPort = 0;  // any free port for the document's receiver
    document = std::make_unique<GLDocument>();
    Toolkit().Window.DocumentRoot = document.get();
    form = std::make_unique<OverlayImportForm>(document.get(), "OverlayImportForm", 200, 200, 300,
                                               300);
    form->SetOverlay(&document->overlay);
    TheDocumentForms().overlayImport = form.get();
    form->Show();
  }
  ~OverlayRenderTest() override {
    TheDocumentForms().overlayImport = nullptr;
    form.reset();
    document.reset();
    TheProgramOptions().DicomPort = savedPort;
  }
  // A picture file of one colour.
  std::string Picture(const std::string& name, int width, int height, ColorRGBA color) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
      pixels.insert(pixels.end(), {color.r, color.g, color.b, 255});
    const std::string path = base / name;
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0);
    return path;
  }
  // What the open dialog's completion does with the file, then the form's next update.
  void Load(const std::string& path) {
    form->OnFileChosen(path);
    form->Update();
  }
  // Erases the box's text with Backspace, then types the text; every key tells the form.
  void Type(TextBox& box, const std::string& text) {
    while (!box.GetText().empty()) box.OnKey(kBackspace);
    for (char c : text) box.OnKey(static_cast<unsigned char>(c));
  }
  std::vector<int32_t> Rect() const {
    const ScreenOverlay& o = document->overlay;
    return {o.left, o.top, o.width, o.height};
  }

  TempFolder base;
  ScopedBaseFolder inBase{base.Path()};
  ScopedMonoFonts fonts;
  ScopedFakeSpeech speech;
  ScopedGuiState gui{nullptr, kWidth, kHeight};
  int32_t savedPort = TheProgramOptions().DicomPort;
  std::unique_ptr<GLDocument> document;
  std::unique_ptr<OverlayImportForm> form;
};

TEST_F(OverlayRenderTest, TheFormPlacesThePictureAndItsSlidersAndBoxesFollowEachOther) {
  Toolkit().Window.Width = 1024;
  Toolkit().Window.Height = 768;
  Load(Picture("plan.png", 400, 300, kRed));
  EXPECT_EQ(Rect(), (std::vector<int32_t>{312, 234, 400, 300})) << "centred at scale 1";
  EXPECT_EQ(form->LeftBox().GetText(), "312");
  EXPECT_EQ(form->TopBox().GetText(), "234");
  EXPECT_EQ(form->ScaleBox().GetText(), "1.0");
  EXPECT_FLOAT_EQ(form->LeftSlider().GetPosition(), 0.5f);
  EXPECT_TRUE(form->OnOffButton().IsChecked());
  EXPECT_FALSE(form->OnOffButton().IsHidden()) << "the full controls once a picture is loaded";
  EXPECT_EQ(document->overlay.texture, &form->Image().Picture());

  const struct {
    float left, top, scale;
    std::vector<int32_t> rect;
    const char* scaleText;
  } sliders[] = {
      {0, 0.5f, 0.5f, {10 - 400, 234, 400, 300}, "1.00"},  // 10 pixels stay in the window
      {1, 0, 0.5f, {1024 - 10, 10 - 300, 400, 300}, "1.00"},
      {0.5f, 1, 0.75f, {312, 768 - 10, 500, 375}, "1.25"},
      {0.25f, 0.25f, 0, {(1024 + 400) / 4 - 400, (768 + 300) / 4 - 300, 200, 150}, "0.50"},
  };
  for (const auto& s : sliders) {
    SCOPED_TRACE(s.scaleText);
    form->LeftSlider().SetPosition(s.left);
    form->TopSlider().SetPosition(s.top);
    form->ScaleSlider().SetPosition(s.scale);
    form->OnChildActivated(&form->ScaleSlider());
    EXPECT_EQ(Rect(), s.rect);
    EXPECT_EQ(form->LeftBox().GetText(), std::to_string(s.rect[0]));
    EXPECT_EQ(form->TopBox().GetText(), std::to_string(s.rect[1]));
    EXPECT_EQ(form->ScaleBox().GetText(), s.scaleText);
  }

  // Typed values place the picture; the sliders follow (only the scale maps back exactly).
  Type(form->LeftBox(), "-156");
  Type(form->TopBox(), "117");
  Type(form->ScaleBox(), "1.5");
  EXPECT_EQ(Rect(), (std::vector<int32_t>{-156, 117, 600, 450}));
  EXPECT_FLOAT_EQ(form->LeftSlider().GetPosition(), 0.0f) << "-156 / 624 limited to 0";
  EXPECT_FLOAT_EQ(form->TopSlider().GetPosition(), 117.0f / 468);
  EXPECT_FLOAT_EQ(form->ScaleSlider().GetPosition(), 1.0f);
  // Huge typed values overflowed the conversion to whole pixels; now they are held to what the
  // sliders reach, and the boxes keep what was typed.
  const std::string huge(60, '9');
  Type(form->LeftBox(), huge);
  Type(form->TopBox(), "-" + huge);
  Type(form->ScaleBox(), huge + "." + huge);
  EXPECT_EQ(Rect(), (std::vector<int32_t>{1024 - 10, 10 - 300, 600, 450}));
  EXPECT_EQ(form->LeftBox().GetText(), huge);
  EXPECT_FLOAT_EQ(form->LeftSlider().GetPosition(), 1.0f);
  EXPECT_FLOAT_EQ(form->TopSlider().GetPosition(), 0.0f);
  EXPECT_FLOAT_EQ(form->ScaleSlider().GetPosition(), 1.0f);
  Type(form->ScaleBox(), "2");
  EXPECT_EQ(Rect(), (std::vector<int32_t>{1024 - 10, 10 - 300, 600, 450})) << "at most 1.5";
  Type(form->LeftBox(), "-156");
  Type(form->TopBox(), "117");
  Type(form->ScaleBox(), "");
  EXPECT_EQ(Rect(), (std::vector<int32_t>{-156, 117, 0, 0})) << "no number: scale 0";

  form->OnOffButton().Click();
  EXPECT_EQ(document->overlay.texture, nullptr);
  EXPECT_EQ(Rect(), (std::vector<int32_t>{-156, 117, 0, 0})) << "off keeps the rectangle";
  form->OnOffButton().Click();
  EXPECT_EQ(document->overlay.texture, &form->Image().Picture());

  // A picture as wide as the window can only stand centred: its left slider goes to the middle.
  Load(Picture("wide.png", 1024, 8, kRed));
  EXPECT_EQ(Rect(), (std::vector<int32_t>{0, 380, 1024, 8})) << "a new picture is centred again";
  Type(form->LeftBox(), "0");
  EXPECT_FLOAT_EQ(form->LeftSlider().GetPosition(), 0.5f);

  // A name that is no picture changes nothing.
  Load(base / "notes.txt");
  base.WriteFile("notes.txt", "not a picture");
  Load(base / "notes.txt");
  EXPECT_EQ(Rect(), (std::vector<int32_t>{0, 380, 1024, 8}));
}

TEST_F(OverlayRenderTest, TheDocumentDrawsTheOverlayFirstUnderTheSceneAtItsRectangle) {
  document->ReplaceScene(std::make_unique<GreenSquareScene>());
  Load(Picture("plan.png", 40, 30, kRed));
  form->Hide();  // the overlay stays in effect while the form is hidden
  ASSERT_EQ(Rect(), (std::vector<int32_t>{(kWidth - 40) / 2, (kHeight - 30) / 2, 40, 30}));

  RenderFrame([&] { document->Render(); });
  EXPECT_TRUE(PixelIs(141, 106, kRed));
  EXPECT_TRUE(PixelIs(178, 133, kRed));
  EXPECT_TRUE(PixelIs(160, 115, kGreen)) << "the scene lies over the overlay";
  EXPECT_TRUE(PixelIs(138, 103, kBlack));
  EXPECT_TRUE(PixelIs(182, 137, kBlack));
  EXPECT_TRUE(SaveFrame(kOutputFolder + "/overlay_under_scene.png"));

  Type(form->LeftBox(), "10");
  Type(form->TopBox(), "20");
  Type(form->ScaleBox(), "1.5");
  RenderFrame([&] { document->Render(); });
  EXPECT_TRUE(PixelIs(12, 22, kRed));
  EXPECT_TRUE(PixelIs(68, 63, kRed));
  EXPECT_TRUE(PixelIs(72, 67, kBlack));

  form->OnOffButton().Click();
  RenderFrame([&] { document->Render(); });
  EXPECT_TRUE(PixelIs(12, 22, kBlack)) << "off: nothing drawn";
}

}  // namespace

}  // namespace overlay_render_test
