// The alignment tool's buttons and the key-views panel: the Align / Translate interplay with the
// reference outlines' structures, zoom, reset, Escape, the buttons with and without "--reg", the
// "Auto" worker, and the panel's caption and switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "KeyScene.h"
#include "atlas/BezierObject.h"
#include "atlas/MatrixText.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/KeyForm.h"
#include "core/BackgroundWork.h"
#include "core/ProgramOptions.h"
#include "gui/DragButton.h"
#include "gui/GLTaskQueue.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/log_tail.h"
#include "platform/VirtualKeys.h"

namespace {

Control* ChildWithCaption(Control& form, const std::string& caption) {
  for (Control* child : form.Children())
    if (child->Text() == caption) return child;
  return nullptr;
}

// The scan's transform ("MX" of "Texture") as the atlas alignment file holds it; "" without one.
std::string SavedScanMatrix(const KeyScene& scene) {
  std::ifstream file(AtlasAlignmentPath(AtlasAlignmentKey(scene.set)));
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  const std::size_t scan = xml.find("<Texture");
  const std::size_t mx = xml.find("<MX Value=\"", scan == std::string::npos ? xml.size() : scan);
  if (mx == std::string::npos) return "";
  const std::size_t start = mx + 11;
  return xml.substr(start, xml.find('"', start) - start);
}

class ScopedAutoRegister {
 public:
  explicit ScopedAutoRegister(bool on) : before_(TheProgramOptions().AutoRegister) {
    TheProgramOptions().AutoRegister = on;
  }
  ~ScopedAutoRegister() { TheProgramOptions().AutoRegister = before_; }

 private:
  bool before_;
};

class KeyForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // One slice with a reference outline whose structure has a child structure.
    auto record = std::make_unique<SliceRecord>(&scene.area, 1, 42);
    reference.State = ObjectStateRegistry::GetOrCreate(SliceRecord::kReferenceUid);
    child = ObjectStateRegistry::GetOrCreate(77);
    reference.State->AddChild(child);
    record->ReferenceOutlines.push_back(&reference);
    scene.area.SliceRecords.push_back(std::move(record));
  }
  bool ReferenceShown() const {
    return reference.State->ShowLeft && reference.State->ShowRight && child->ShowLeft &&
           child->ShowRight;
  }
  bool ReferenceHidden() const {
    return !reference.State->ShowLeft && !reference.State->ShowRight && !child->ShowLeft &&
           !child->ShowRight;
  }

  KeyScene scene;
  BezierObject reference;
  ObjectState* child = nullptr;
  ScopedAutoRegister options{false};
};

TEST_F(KeyForms, AlignShowsTheReferenceStructuresAndExcludesTranslate) {
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  tool.OnUpdate();
  Control* align = ChildWithCaption(tool, "Align");
  Control* translate = ChildWithCaption(tool, "Translate");
  ASSERT_TRUE(align && translate);
  CurrentDrawSettings& settings = scene.Settings();

  settings.PanMode = true;
  align->Click();
  EXPECT_TRUE(settings.AlignMode);
  EXPECT_FALSE(settings.PanMode);
  EXPECT_TRUE(ReferenceShown());

  translate->Click();  // Align goes off; the structures stay shown
  EXPECT_TRUE(settings.PanMode);
  EXPECT_FALSE(settings.AlignMode);
  EXPECT_TRUE(ReferenceShown());

  align->Click();
  align->Click();  // on, then off: hidden again
  EXPECT_FALSE(settings.AlignMode);
  EXPECT_TRUE(ReferenceHidden());
}

// "Align" over an atlas without reference outlines (the demo's had none) added handles and nothing
// else: a drag moved the atlas with nothing on screen to show it, and nothing said why. Now
// switching it on says so, naming the area; an atlas with them says nothing.
TEST_F(KeyForms, AlignOverAnAtlasWithoutReferenceOutlinesSaysSo) {
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  tool.OnUpdate();
  Control* align = ChildWithCaption(tool, "Align");
  ASSERT_NE(align, nullptr);
  scene.area.Number = 5;
  const std::string said =
      std::string("The atlas of body area 5") + KeyAlignForm::kNoReferenceOutlines;
  {
    const LogTail log;
    align->Click();
    align->Click();
    EXPECT_FALSE(log.Contains(said)) << "one slice has a reference outline";
  }
  scene.area.SliceRecords.front()->ReferenceOutlines.clear();
  const LogTail log;
  align->Click();
  EXPECT_TRUE(scene.Settings().AlignMode) << "the switch works all the same";
  EXPECT_TRUE(log.Contains(said)) << log.Text();
  const std::size_t once = log.Text().size();
  align->Click();  // off: nothing more to say
  EXPECT_EQ(log.Text().size(), once);
}

TEST_F(KeyForms, ZoomAndResetChangeTheViewsButNotTheAtlas) {
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  tool.OnUpdate();
  ChildWithCaption(tool, "Zoom In")->Click();
  ChildWithCaption(tool, "Zoom In")->Click();
  ChildWithCaption(tool, "Zoom Out")->Click();
  EXPECT_NEAR(scene.area.KeyZoom, 1.1, 1e-12);

  scene.set->SetTransform(glm::rotate(glm::dmat4(1.0), 0.5, glm::dvec3(0, 0, 1)));
  scene.area.KeyPan[0] = scene.area.KeyPan[2] = 4;
  scene.area.AlignTranslate[1] = 6;
  scene.area.AlignScale[2] = 1.5;
  tool.Sagittal()->RotationTotal = 12;
  ChildWithCaption(tool, "Reset")->Click();
  EXPECT_EQ(scene.set->GetTransform(), glm::dmat4(1.0));
  EXPECT_EQ(scene.area.KeyZoom, 1);
  EXPECT_EQ(scene.area.KeyPan[0] + scene.area.KeyPan[1] + scene.area.KeyPan[2], 0);
  EXPECT_EQ(tool.Sagittal()->RotationTotal, 0);
  EXPECT_EQ(scene.area.AlignTranslate[1], 6);
  EXPECT_EQ(scene.area.AlignScale[2], 1.5);
  EXPECT_FALSE(scene.AlignmentFileExists());  // nothing is saved by the reset itself
}

// "Reset" put the scan straight on screen only: neither a move over a key view nor closing the
// tool wrote it, and the next start showed the turn again. Now either writes the straight scan.
TEST_F(KeyForms, ResetIsWrittenByTheNextMoveOverAKeyViewOrWhenTheToolCloses) {
  const glm::dmat4 identity(1.0);
  const std::string straight = MatrixToString(&identity[0][0]);
  struct Case {
    const char* after_reset;
    std::function<void(KeyAlignForm&)> act;
  };
  const Case cases[] = {
      {"a move over the coronal view",
       [](KeyAlignForm& tool) {
         MouseEventArgs move;
         tool.Coronal()->OnMouseMove(move);
       }},
      {"a move over the axial view",
       [](KeyAlignForm& tool) {
         MouseEventArgs move;
         tool.Axial()->OnMouseMove(move);
       }},
      {"Escape", [](KeyAlignForm& tool) { tool.OnKey(platform::vk::kEscape + 256); }},
      {"the close box", [](KeyAlignForm& tool) { tool.OnChildActivated(tool.CloseBox()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_reset);
    scene.RemoveAlignmentFile();
    KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
    tool.SetScene(&scene);
    tool.Show();
    ChildWithCaption(tool, "Align")->Click();
    tool.Update();
    DragButton* turn = tool.Coronal()->HandleButton(KeyControlBase::kRotateRight);
    MouseEventArgs drag;
    drag.dx = 20;
    drag.leftDown = true;
    turn->leftDragHandler(turn, drag);
    MouseEventArgs release;
    release.dragEnded = true;
    turn->leftDragHandler(turn, release);
    const std::string turned = SavedScanMatrix(scene);
    ASSERT_NE(turned, "");
    ASSERT_NE(turned, straight);

    ChildWithCaption(tool, "Reset")->Click();
    EXPECT_EQ(SavedScanMatrix(scene), turned) << "the reset itself writes nothing";
    c.act(tool);
    EXPECT_EQ(SavedScanMatrix(scene), straight);

    // Written once: later moves write nothing while nothing else changes.
    scene.RemoveAlignmentFile();
    MouseEventArgs move;
    tool.Sagittal()->OnMouseMove(move);
    EXPECT_FALSE(scene.AlignmentFileExists());
  }
}

TEST_F(KeyForms, EscapeHidesTheToolAndTheReferenceStructures) {
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  tool.OnUpdate();
  scene.Settings().Enabled2D = true;
  tool.Show();
  EXPECT_FALSE(tool.IsHidden());
  ChildWithCaption(tool, "Align")->Click();
  ASSERT_TRUE(ReferenceShown());
  EXPECT_TRUE(tool.OnKey('a'));
  EXPECT_FALSE(tool.IsHidden());
  EXPECT_TRUE(tool.OnKey(platform::vk::kEscape + 256));
  EXPECT_TRUE(tool.IsHidden());
  EXPECT_TRUE(ReferenceHidden());
  EXPECT_FALSE(scene.Settings().AlignMode);
}

TEST_F(KeyForms, AutoIsLaidOutOnlyWithReg) {
  for (bool reg : {false, true}) {
    ScopedAutoRegister option(reg);
    KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
    tool.SetScene(&scene);
    int buttons = 0;
    for (Control* child : tool.Children())
      if (child != tool.CloseBox() &&
          (dynamic_cast<PictureButton*>(child) || dynamic_cast<PictureToggleButton*>(child)))
        ++buttons;
    EXPECT_EQ(buttons, reg ? 7 : 6);
  }
}

TEST_F(KeyForms, AutoRegistersOnAWorkerWithoutAContextAndReenablesTheButtonAfterwards) {
  ScopedAutoRegister option(true);
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  scene.set->AddVolume(std::make_shared<BasicVolumeTexture>());  // a second volume to register
  std::promise<std::thread::id> started;
  std::promise<void> finish;
  std::shared_future<void> may_finish = finish.get_future().share();
  VolumeTexture* registered = nullptr;
  tool.SetRegistrationRun([&](VolumeTexture& set, int32_t fixed, int32_t moving) {
    registered = &set;
    EXPECT_EQ(fixed, 0);
    EXPECT_EQ(moving, 1);
    started.set_value(std::this_thread::get_id());
    may_finish.wait();
  });
  Control* autoButton = ChildWithCaption(tool, "Auto");
  ASSERT_NE(autoButton, nullptr);
  autoButton->Click();
  std::future<std::thread::id> worker = started.get_future();
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(worker.get(), std::this_thread::get_id());
  EXPECT_TRUE(autoButton->IsDisabled());
  EXPECT_TRUE(tool.RegistrationRunning());
  EXPECT_EQ(BackgroundWorkCount(), 1);  // the program waits for it before it ends
  autoButton->Click();                  // disabled: no second run
  tool.OnUpdate();
  EXPECT_TRUE(autoButton->IsDisabled());

  const std::size_t queued = GLTaskQueue::Shared().PendingCount();
  finish.set_value();
  WaitForBackgroundWork();
  EXPECT_EQ(registered, scene.set.get());
  EXPECT_FALSE(tool.RegistrationRunning());
  EXPECT_EQ(GLTaskQueue::Shared().PendingCount(), queued + 1) << "the set is released on the GL thread";
  GLTaskQueue::Shared().RunAll();
  tool.OnUpdate();
  EXPECT_FALSE(autoButton->IsDisabled());
}

// "Auto" on a scan set of one volume (the demo's) started a registration that did nothing at all:
// the user saw no change and no reason. Now it says what it needs, on the message box and in the
// log, and starts nothing; with two volumes it starts (the test above).
TEST_F(KeyForms, AutoOnASetOfOneVolumeSaysItNeedsTwoAndStartsNothing) {
  ScopedAutoRegister option(true);
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  bool ran = false;
  tool.SetRegistrationRun([&](VolumeTexture&, int32_t, int32_t) { ran = true; });
  ASSERT_EQ(scene.set->GetVolumes().size(), 1u);
  const LogTail log;
  Control* autoButton = ChildWithCaption(tool, "Auto");
  ASSERT_NE(autoButton, nullptr);
  autoButton->Click();
  WaitForBackgroundWork();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(tool.RegistrationRunning());
  EXPECT_FALSE(autoButton->IsDisabled());
  EXPECT_TRUE(log.Contains(std::string(KeyAlignForm::kAutoNeedsTwoVolumes) + "1 volume."))
      << log.Text();
}

TEST_F(KeyForms, PanelCaptionShowsTheSliceInTumourModeAndItsSwitchOpensTheTool) {
  KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
  tool.SetScene(&scene);
  KeyForm panel(nullptr, "KeyForm", 0, 0, 640, 350);
  panel.SetScene(&scene);
  bool tumour = false;
  panel.SetLinks({[&] { return tumour; }, &tool});
  panel.HighlightedName = "Liver";
  panel.OnUpdate();
  EXPECT_EQ(panel.Text(), "Key");
  EXPECT_EQ(ChildWithCaption(panel, "Liver")->Name(), "LabelText");
  tumour = true;
  panel.OnUpdate();
  EXPECT_EQ(panel.Text(), "Key - 42");

  Control* quad = ChildWithCaption(panel, "QuadView");
  ASSERT_NE(quad, nullptr);
  quad->Click();
  EXPECT_FALSE(tool.IsHidden());
  panel.OnUpdate();
  tool.Hide();
  panel.OnUpdate();  // the switch follows the tool
  EXPECT_FALSE(static_cast<PictureToggleButton*>(quad)->IsChecked());

  scene.area.ups = 0;
  ChildWithCaption(panel, "Up")->Click();
  EXPECT_EQ(scene.area.ups, 1);
}

}  // namespace
