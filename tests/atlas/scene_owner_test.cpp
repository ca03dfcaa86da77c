// The scene owner: the "Dazo" state round trip, body-area switching, telling a load that fails,
// the keyboard motion table and the frame timer.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "KeyScene.h"
#include "atlasviews/Scene.h"
#include "atlas/BezierObject.h"
#include "atlas/FrameTimer.h"
#include "atlas/KeyboardMotion.h"
#include "atlas/MatrixText.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasgen/AtlasWriter.h"
#include "core/SHA1.h"
#include "core/log_capture.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/VolumeTexture.h"

namespace {

class SceneOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ObjectStateRegistry::Reset(); }
  void TearDown() override {
    dazo.reset();
    ObjectStateRegistry::Reset();
  }
  bool Logged(const std::string& text) const {
    const std::vector<std::string> lines = log.Messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // Body area 5 with a 4x4x2 template scan whose volume key is `key`.
  void WriteAreaWithScan(const std::string& key) {
    atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
    atlasgen::WriteBodyArea(folder.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6),
                            {{10, 20, 30}}, atlasgen::Fault::None);
    auto scan = std::make_shared<BasicVolumeTexture>();
    scan->name = "S5";
    scan->cache_key = key;
    scan->dimensions = {4, 4, 2};
    scan->spacing = {1, 1, 1};
    scan->voxels.assign(32, 0.5f);
    ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(folder.Path() + "/Viewer/Scans/S5.tiny", scan));
  }

  TempFolder folder;
  ScopedBaseFolder base{folder.Path()};
  LogCapture log;
  std::unique_ptr<Scene> dazo = std::make_unique<Scene>();
};

TEST_F(SceneOwnerTest, DazoStateRestoresShownStructuresAndSkipsBadUids) {
  ObjectState* left = ObjectStateRegistry::GetOrCreate(7);
  left->ShowLeft = true;
  left->Color = {1, 2, 3, 4};
  ObjectState* both = ObjectStateRegistry::GetOrCreate(9);
  both->ShowLeft = both->ShowRight = true;
  ObjectStateRegistry::GetOrCreate(11);  // hidden: not saved
  TiXmlElement root("Work");
  ASSERT_TRUE(dazo->SaveOrLoadState(true, 0, &root));
  const TiXmlElement* list = root.FirstChildElement("Dazo")->FirstChildElement("VisibilityList");
  ASSERT_NE(list, nullptr);
  int objects = 0;
  for (const TiXmlElement* o = list->FirstChildElement("Object"); o; o = o->NextSiblingElement())
    ++objects;
  EXPECT_EQ(objects, 2);

  // An unknown UID is created; a UID that does not read is skipped, not given to its neighbour.
  auto* unknown = new TiXmlElement("Object");
  unknown->SetAttribute("UID", "4242");
  unknown->SetAttribute("ShowRight", "1");
  const_cast<TiXmlElement*>(list)->LinkEndChild(unknown);
  auto* bad = new TiXmlElement("Object");
  bad->SetAttribute("UID", "x9");
  bad->SetAttribute("ShowRight", "1");
  const_cast<TiXmlElement*>(list)->LinkEndChild(bad);

  left->ShowLeft = false;
  left->Color = {0, 0, 0, 0};
  both->ShowRight = false;
  ASSERT_TRUE(dazo->SaveOrLoadState(false, 0, &root));
  EXPECT_TRUE(left->ShowLeft);
  EXPECT_FALSE(left->ShowRight);
  EXPECT_EQ(left->Color, (Rgba{1, 2, 3, 4}));
  EXPECT_TRUE(both->ShowLeft && both->ShowRight);
  EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(4242)->ShowRight);
  EXPECT_TRUE(Logged("\"x9\""));

  TiXmlElement empty("Work");
  EXPECT_FALSE(dazo->SaveOrLoadState(false, 0, &empty));
  EXPECT_FALSE(dazo->SaveOrLoadState(false, 0, nullptr));
  empty.LinkEndChild(new TiXmlElement("Dazo"));
  EXPECT_FALSE(dazo->SaveOrLoadState(false, 0, &empty));  // no VisibilityList
}

TEST_F(SceneOwnerTest, ChangingBodyAreasLoadsOnceAndClosingHidesEverything) {
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  atlasgen::WriteBodyArea(folder.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6),
                          {{10, 20, 30}}, atlasgen::Fault::None);
  EXPECT_EQ(dazo->CurrentBodyAreaNumber(), -1);
  dazo->ChangeBodyArea(5);
  ASSERT_EQ(dazo->CurrentBodyAreaNumber(), 5);
  BodyArea* opened = dazo->CurrentBodyArea();
  EXPECT_GT(dazo->SceneCamera()->maximum_speed.x, 0);
  EXPECT_FALSE(dazo->CurrentBodyArea()->SliceRecords.empty());

  opened->Cursor[2] = 123;  // a reload or a view reset would move it
  dazo->ChangeBodyArea(5);
  EXPECT_EQ(dazo->CurrentBodyArea(), opened);
  EXPECT_EQ(opened->Cursor[2], 123);

  ObjectState* state = ObjectStateRegistry::GetOrCreate(77);
  state->ShowLeft = true;
  ObjectStateRegistry::Highlight(state, false, dazo->Actions());
  dazo->ChangeBodyArea(0);
  EXPECT_EQ(dazo->CurrentBodyArea(), nullptr);
  EXPECT_EQ(dazo->GetVolumeTexture(), nullptr);
  EXPECT_FALSE(state->ShowLeft);
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 0);
}

// What the views keep of an area goes with it: a reopened area starts without pictures and with
// the spin clock stopped, while staying on the same area keeps both.
TEST_F(SceneOwnerTest, ChangingTheAreaDropsWhatTheViewsKeptOfIt) {
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  atlasgen::WriteBodyArea(folder.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6),
                          {{10, 20, 30}}, atlasgen::Fault::None);
  dazo->ChangeBodyArea(5);
  ASSERT_EQ(dazo->CurrentBodyAreaNumber(), 5);
  SceneViews& views = dazo->Views();
  ASSERT_GE(views.lastSpinMs, 0) << "the load's update starts the spin clock";
  views.pictures = std::make_shared<BodyAreaPictures>();
  const int64_t spun = views.lastSpinMs;
  dazo->ChangeBodyArea(5);
  EXPECT_NE(views.pictures, nullptr) << "the same area keeps its pictures";
  EXPECT_EQ(views.lastSpinMs, spun);
  dazo->ChangeBodyArea(0);
  EXPECT_EQ(views.pictures, nullptr);
  EXPECT_EQ(views.lastSpinMs, -1);
}

TEST_F(SceneOwnerTest, OpeningAnAreaMakesItsTemplateScanTheCurrentVolumeSet) {
  WriteAreaWithScan("");
  dazo->ChangeBodyArea(5);
  // The load runs the update once, so the new set is current without waiting for a frame.
  const std::shared_ptr<VolumeTexture> set = dazo->GetVolumeTexture();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetVolumes().size(), 1u);
  EXPECT_STREQ(set->GetVolumes()[0]->GetNameOfClass(), "BMPSet");

  dazo->ChangeBodyArea(0);
  EXPECT_EQ(dazo->GetVolumeTexture(), nullptr);
}

TEST_F(SceneOwnerTest, StoredAlignmentStandsAfterTheAreaOpensAndIsNotOverwritten) {
  WriteAreaWithScan("SCAN5");
  folder.WriteFile("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex("SCAN5") + ".xml",
                   "<Template Version=\"2\"><TX Value=\"12\"/><RY Value=\"3\"/>"
                   "<SZ Value=\"2\"/></Template>"
                   "<Texture Version=\"2\"><TY Value=\"5\"/></Texture>");
  const auto expect_stored = [&](const char* when) {
    BodyArea* area = dazo->CurrentBodyArea();
    ASSERT_NE(area, nullptr) << when;
    EXPECT_EQ(area->AlignTranslate[0], 12) << when;
    EXPECT_EQ(area->AlignRotate[1], 3) << when;
    EXPECT_EQ(area->AlignScale[2], 2) << when;
    EXPECT_EQ(area->AlignScale[0], 1) << when;  // not in the file: the reset value
    ASSERT_NE(dazo->GetVolumeTexture(), nullptr) << when;
    EXPECT_EQ(dazo->GetVolumeTexture()->translation.y, 5) << when;
  };

  dazo->ChangeBodyArea(5);
  expect_stored("opened");
  // The load rewrote the file from what it read: the stored values, not reset ones.
  dazo->ChangeBodyArea(0);
  dazo->ChangeBodyArea(5);
  expect_stored("reopened");
  // Loading the area again over the open one (the set is kept) reads the file again.
  dazo->CurrentBodyArea()->AlignTranslate[0] = -7;
  dazo->LoadBodyArea(5);
  expect_stored("loaded again");
}

// A Reset in the alignment tool (the scan's transform put straight, the file not yet written)
// was lost when the area closed (Home) or loaded again (a case opened) before a move over a key
// view wrote it. Now the scene writes it first.
TEST_F(SceneOwnerTest, AnUnsavedAlignmentIsWrittenBeforeTheAreaClosesOrLoadsAgain) {
  WriteAreaWithScan("SCAN5");
  folder.MakeFolder("Viewer/Zodu/SaveFiles");
  const std::string path = "Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex("SCAN5") + ".xml";
  const glm::dmat4 identity(1.0);
  const std::string straight = "<MX Value=\"" + MatrixToString(&identity[0][0]) + "\"";
  const auto scan_straight = [&] {
    const std::string text = ReadWholeFile(folder / path);
    const std::size_t scan = text.find("<Texture");
    return scan != std::string::npos && text.find(straight, scan) != std::string::npos;
  };
  const std::function<void(Scene&)> leaves[] = {[](Scene& scene) { scene.ChangeBodyArea(0); },
                                                [](Scene& scene) { scene.LoadBodyArea(5); }};
  for (const auto& leave : leaves) {
    dazo->ChangeBodyArea(5);
    const std::shared_ptr<VolumeTexture> set = dazo->GetVolumeTexture();
    ASSERT_NE(set, nullptr);
    set->SetTransform(glm::rotate(identity, 0.5, glm::dvec3(0, 1, 0)));
    ASSERT_TRUE(SaveAlignment(*dazo->CurrentBodyArea(), set));
    ASSERT_FALSE(scan_straight());
    {
      KeyAlignForm tool(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
      tool.SetScene(dazo.get());
      for (Control* child : tool.Children())
        if (child->Text() == "Reset") child->Click();
    }
    ASSERT_EQ(set->GetTransform(), identity);
    leave(*dazo);
    EXPECT_TRUE(scan_straight()) << ReadWholeFile(folder / path);
    dazo->ChangeBodyArea(0);
  }
}

// A case that came back (Home, Yes, a case, then the case start form's close box) drew its slice
// at the default zoom: its area loaded again into a room the views already had, and nothing fitted
// it. Now an area loaded into a room is fitted to it as a fresh fit would.
TEST_F(SceneOwnerTest, AnAreaLoadedAgainIsFittedIntoTheViewsRoom) {
  const ScopedGuiState gui(nullptr, 1280, 800);
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  atlasgen::WriteBodyArea(folder.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6),
                          {{10, 20, 30}}, atlasgen::Fault::None);
  dazo->ChangeBodyArea(5);
  const float unfitted = dazo->Settings()->Zoom2D;
  dazo->LayOutViews({160, 90, 780, 710});
  const CurrentDrawSettings fitted = *dazo->Settings();
  ASSERT_NE(fitted.Zoom2D, unfitted);

  // Home, then the case again: the area loads anew (the two calls of a case's start) into that
  // room, with the same views shown.
  dazo->ChangeBodyArea(0);
  dazo->LoadBodyArea(5);
  dazo->ChangeBodyArea(5);
  dazo->OnUpdate();
  EXPECT_FLOAT_EQ(dazo->Settings()->Zoom2D, fitted.Zoom2D);
  EXPECT_DOUBLE_EQ(dazo->Settings()->TranslateX2D, fitted.TranslateX2D);
  EXPECT_DOUBLE_EQ(dazo->Settings()->TranslateY2D, fitted.TranslateY2D);
}

TEST(KeyboardMotionTest, HeldKeysGiveTheRequestAndFirstPressesStopTheirAxis) {
  // keys held this frame -> request; velocity after (starting from (1, 2, 3))
  struct Case {
    const char* keys;
    glm::dvec3 request;
    glm::dvec3 velocity;
  };
  const Case cases[] = {
      {"", {0, 0, 0}, {1, 2, 3}},   {"W", {0, 0, -1}, {1, 2, 0}},  {"WS", {0, 0, 0}, {1, 2, 0}},
      {"S", {0, 0, 1}, {1, 2, 0}},  {"DA", {0, 0, 0}, {0, 2, 3}},  {"EQ", {0, 0, 0}, {1, 0, 3}},
      {"Q", {0, -1, 0}, {1, 0, 3}}, {"WD", {1, 0, -1}, {0, 2, 3}},  // the later key's write wins
  };
  for (const Case& c : cases) {
    KeyboardMotion motion;
    uint8_t keys[256] = {};
    for (const char* k = c.keys; *k; ++k) keys[static_cast<uint8_t>(*k)] = 0x80;
    glm::dvec3 velocity(1, 2, 3);
    EXPECT_EQ(motion.Read(keys, velocity), c.request) << c.keys;
    EXPECT_EQ(velocity, c.velocity) << c.keys;
  }
  // Only the first frame of a press stops the axis; a release and a new press stop it again.
  KeyboardMotion motion;
  uint8_t keys[256] = {};
  keys['W'] = 0x80;
  glm::dvec3 velocity(1, 2, 3);
  motion.Read(keys, velocity);
  velocity.z = 5;
  motion.Read(keys, velocity);
  EXPECT_EQ(velocity.z, 5);
  keys['W'] = 0;
  motion.Read(keys, velocity);
  keys['W'] = 0x80;
  motion.Read(keys, velocity);
  EXPECT_EQ(velocity.z, 0);
}

TEST(FrameTimerTest, AveragesRecentFramesAndIgnoresPauses) {
  FrameTimer timer;
  EXPECT_EQ(timer.Tick(10.0), 0.0);  // the first call only starts the timing (interval 0 counted)
  timer.Tick(10.5);
  EXPECT_DOUBLE_EQ(timer.Average(), 0.25);  // (0 + 0.5) / 2
  timer.Tick(12.0);                         // 1.5 s away from the average: a pause
  EXPECT_DOUBLE_EQ(timer.Average(), 0.25);
  FrameTimer steady;
  double now = 0;
  for (int i = 0; i < 200; ++i) steady.Tick(now += 0.02);
  EXPECT_NEAR(steady.Average(), 0.02, 1e-9);
}

}  // namespace

namespace {

int MessagesShown(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("MESSAGE = ", 0) == 0;
  }));
}

// A cut outline file or saved scene left a black view stuck at slice 0 with the reason only in
// the log; now the message box tells it once, naming the file and what is wrong.
TEST_F(SceneOwnerTest, AnAreaOrSceneThatCannotBeLoadedIsToldOnceOnTheMessageBox) {
  Control root(nullptr, "Document", 0, 0, 800, 600);
  ScopedGuiState gui(&root, 800, 600);
  MessageBoxForm box(&root, "MessageBox", 150, 200, 400, 300);
  TheMessageBox() = &box;
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  const std::vector<atlasgen::Outline> outlines = atlasgen::SyntheticOutlines(geometry, 6);

  atlasgen::WriteBodyArea(folder.Path(), geometry, outlines, {{10, 20, 30}},
                          atlasgen::Fault::CutMidRecord);
  dazo->ChangeBodyArea(5);
  EXPECT_FALSE(box.IsHidden());
  EXPECT_EQ(box.Text(), "Body Area");
  const std::string told = box.MessageLabel()->Text();
  EXPECT_NE(told.find("body area 5"), std::string::npos) << told;
  EXPECT_NE(told.find("/Viewer/Zodu/B5.zip.tiny: outline record "), std::string::npos) << told;
  EXPECT_EQ(MessagesShown(log.Messages()), 1);

  // A saved scene cut in half.
  const std::string scene = folder.Path() + "/Viewer/Zodu/Dazo5.xml";
  {
    TiXmlDocument document;
    auto* root_element = new TiXmlElement("Scene");
    document.LinkEndChild(root_element);
    ASSERT_TRUE(dazo->SaveOrLoadState(true, 0, root_element));
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string text = printer.CStr();
    std::ofstream(scene, std::ios::trunc) << text.substr(0, text.size() / 2);
  }
  box.Hide();
  EXPECT_FALSE(dazo->LoadSceneFile(scene));
  EXPECT_FALSE(box.IsHidden());
  EXPECT_EQ(box.Text(), "Saved Scene");
  EXPECT_NE(box.MessageLabel()->Text().find(scene + ": does not read"), std::string::npos)
      << box.MessageLabel()->Text();
  EXPECT_EQ(MessagesShown(log.Messages()), 2);

  // A sound area says nothing.
  dazo->ChangeBodyArea(0);
  box.Hide();
  atlasgen::WriteBodyArea(folder.Path(), geometry, outlines, {{10, 20, 30}});
  dazo->ChangeBodyArea(5);
  EXPECT_TRUE(box.IsHidden());
  EXPECT_EQ(MessagesShown(log.Messages()), 2);
  TheMessageBox() = nullptr;
}

// An outline file cut in half left the view black at slice 0: without slice records the scan had
// no slice to show. Now the scan is shown without the atlas, on the area's slices, stepped as
// usual.
TEST_F(SceneOwnerTest, AnAreaWhoseAtlasCannotBeLoadedStillShowsItsScanSliceBySlice) {
  WriteAreaWithScan("");
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  atlasgen::WriteBodyArea(folder.Path(), geometry, atlasgen::SyntheticOutlines(geometry, 6),
                          {{10, 20, 30}}, atlasgen::Fault::TruncatedStream);
  dazo->ChangeBodyArea(5);
  BodyArea* area = dazo->CurrentBodyArea();
  ASSERT_NE(area, nullptr);
  EXPECT_NE(area->LoadProblem().find("damaged or cut short"), std::string::npos)
      << area->LoadProblem();
  ASSERT_NE(dazo->GetVolumeTexture(), nullptr);
  EXPECT_EQ(dazo->GetVolumeTexture()->GetVolumes().size(), 1u) << "the scan";
  EXPECT_TRUE(AllOutlines().empty()) << "no atlas";
  EXPECT_EQ(area->FirstSliceNumber(), 1);
  EXPECT_EQ(area->LastSliceNumber(), 4);
  area->GoToSlice(2);
  EXPECT_EQ(area->CurrentSliceNumber(), 2);
  EXPECT_EQ(area->SliceUp(), 3);
  EXPECT_EQ(area->CurrentSliceNumber(), 3);
  ASSERT_NE(area->CurrentSliceRecord(), nullptr);
  EXPECT_TRUE(area->CurrentSliceRecord()->Outlines.empty());
}

// A right drag went to segmentation alone, and the wheel and left drags reached the body area only
// while the 2D view was on. Now each slot reaches the body area's handlers by the owner's table:
// the right drag turns the 3D view while it is on, the wheel and left drag always reach the axial
// handlers.
TEST(SceneOwnerMouse, EachSlotReachesTheHandlersOfItsTable) {
  using Send = void (Scene::*)(MouseEventArgs&);
  const struct {
    const char* name;
    Send slot;
    bool enabled2D, enabled3D, ctrl;
    bool handled;
    double horizontal, rotate2D, pan_x;  // after: 3D angle, 2D rotation, 2D pan
  } cases[] = {
      {"right drag, 3D on", &Scene::OnRightDrag, false, true, false, true, 35, 0, 0},
      {"right drag, 3D off", &Scene::OnRightDrag, true, false, false, false, 30, 0, 0},
      {"right drag, both on", &Scene::OnRightDrag, true, true, false, true, 35, 0, 0},
      {"Ctrl wheel, 2D off", &Scene::OnMouseWheel, false, true, true, true, 30, 1, 0},
      {"left drag, 2D off", &Scene::OnLeftDrag, false, true, false, true, 30, 0, 0},
      {"left drag, 2D on", &Scene::OnLeftDrag, true, false, false, true, 30, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyScene scene;
    CurrentDrawSettings& settings = scene.Settings();
    settings.Enabled2D = c.enabled2D;
    settings.Enabled3D = c.enabled3D;
    settings.Rotate3DHorizontalDegrees = 30;
    settings.Rotate2DDegrees = 0;
    settings.TranslateX2D = 0;
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    if (c.ctrl) Toolkit().Window.KeyState[platform::vk::kControl] = 0x80;
    MouseEventArgs event;
    event.dx = 10;
    event.wheel = 1;
    (scene.*c.slot)(event);
    EXPECT_EQ(event.handled, c.handled);
    EXPECT_DOUBLE_EQ(settings.Rotate3DHorizontalDegrees, c.horizontal);
    EXPECT_DOUBLE_EQ(settings.Rotate2DDegrees, c.rotate2D);
    EXPECT_DOUBLE_EQ(settings.TranslateX2D, c.pan_x);
  }
  std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
}

// A right click in the 3D view moved the slice being read: the slice's handler took the point
// (and the 3D handler put the cursor, the slice's depth, on the model hit). Now a click reaches
// only the view under the pointer, and in 3D the cursor stays where it was.
TEST(SceneOwnerMouse, AClickReachesOnlyTheViewUnderThePointer) {
  WindowState& window = Toolkit().Window;
  const int saved_width = window.Width, saved_height = window.Height;
  window.Width = 800;
  window.Height = 600;
  using Send = void (Scene::*)(MouseEventArgs&);
  const struct {
    const char* name;
    Send slot;
    double x, y;
    bool cursor_moves;
  } cases[] = {
      {"right click on the slice", &Scene::OnRightClick, 100, 100, true},
      {"right click in the 3D view", &Scene::OnRightClick, 600, 450, false},
      {"left click on the slice", &Scene::OnLeftClick, 100, 100, true},
      {"left click in the 3D view", &Scene::OnLeftClick, 600, 450, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyScene scene;
    scene.Settings().Enabled2D = true;
    scene.Settings().Enabled3D = true;
    BodyArea& area = *scene.CurrentBodyArea();
    const double before[3] = {area.Cursor[0], area.Cursor[1], area.Cursor[2]};
    MouseEventArgs event;
    event.x = c.x;
    event.y = c.y;
    (scene.*c.slot)(event);
    EXPECT_EQ(area.Cursor[0] != before[0] || area.Cursor[1] != before[1], c.cursor_moves);
    EXPECT_EQ(area.Cursor[2], before[2]) << "the slice being read";
  }
  window.Width = saved_width;
  window.Height = saved_height;
}

}  // namespace
