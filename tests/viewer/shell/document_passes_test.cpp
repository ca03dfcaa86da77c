// The document's update and render passes with a fake scene (the order of scene and forms by the
// eye separation), mouse routing to the scene, the capture rules, the highlighted name, the
// notice's fade and the import of received DICOM files.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "DocumentFixture.h"
#include "dicom/StoreSCP.h"
#include "gui/CursorShape.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "support/FakeCursorSink.h"
#include "support/ScriptedInput.h"
#include "viewer/shell/ScreenshotNotice.h"
#include "volume/DicomDirectory.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomSeries.h"

namespace {

// A form-sized control that writes down its passes.
class TraceControl : public Control {
 public:
  TraceControl(const std::string& name, std::vector<std::string>* trace, int top, int left, int w, int h)
      : Control(nullptr, name, top, left, w, h), trace_(trace) {}
  void OnUpdate() override { trace_->push_back(name + " update"); }
  void OnDraw() override { trace_->push_back(name); }
  void OnMouseMove(MouseEventArgs& e) override { e.handled = true; }
  void OnLeftClick(MouseEventArgs& e) override { e.handled = true; }

 private:
  std::vector<std::string>* trace_;
};

class DocumentPassesTest : public DocumentFixture {
 protected:
  DocumentPassesTest() : scene(InstallScene()) {
    scene.trace = &trace;
    document->AddChild(&front);
    document->AddChild(&back);
  }
  ~DocumentPassesTest() override {
    document->RemoveChild(&front);
    document->RemoveChild(&back);
  }

  std::vector<std::string> trace;
  FakeScene& scene;
  TraceControl front{"front", &trace, 100, 100, 200, 200};  // children[0]: drawn last
  TraceControl back{"back", &trace, 100, 400, 200, 200};
};

}  // namespace

TEST_F(DocumentPassesTest, TheSceneLiesBehindTheFormsUnlessTheEyesAreSeparated) {
  const struct {
    float separation;
    std::vector<std::string> order;
  } cases[] = {
      {0.0f, {"scene", "back", "front"}},
      {-0.25f, {"scene", "back", "front"}},
      {0.01f, {"back", "front", "scene"}},
      {0.5f, {"back", "front", "scene"}},
  };
  for (const auto& c : cases) {
    trace.clear();
    Toolkit().Window.EyeSeparation = c.separation;
    document->Render();
    EXPECT_EQ(trace, c.order) << c.separation;
  }
  Toolkit().Window.EyeSeparation = 0;

  trace.clear();
  document->Update();
  EXPECT_EQ(trace, (std::vector<std::string>{"scene update", "back update", "front update"}));

  trace.clear();
  Toolkit().Window.DocumentRoot = nullptr;  // the busy screen suspends the document
  document->Update();
  document->Render();
  EXPECT_TRUE(trace.empty());
  Toolkit().Window.DocumentRoot = document.get();
}

// event over the empty window -> what the scene gets
//   with a body area: moves, clicks, drags (the release that ends a drag is no click), wheel
//   without one: nothing; over a form: nothing
TEST_F(DocumentPassesTest, MouseEventsNoFormTakesReachTheSceneWhileABodyAreaIsOpen) {
  FakeCursorSink cursor;
  ScriptedInput input;
  input.MoveTo(700, 500);
  input.LeftClickAt(700, 500);
  input.Wheel(1);
  EXPECT_TRUE(scene.mouse.empty()) << "no body area is open";
  EXPECT_EQ(cursor.Last(), kArrowCursor);

  scene.Open(5);
  input.MoveTo(710, 500);
  EXPECT_EQ(scene.mouse, (std::vector<std::string>{"move"}));
  scene.mouse.clear();
  input.LeftClickAt(710, 500);
  EXPECT_EQ(scene.mouse, (std::vector<std::string>{"move", "left-click", "move"}));
  scene.mouse.clear();
  input.LeftDrag(700, 500, 740, 520, 2);
  EXPECT_EQ(std::count(scene.mouse.begin(), scene.mouse.end(), "left-click"), 0);
  EXPECT_EQ(std::count(scene.mouse.begin(), scene.mouse.end(), "left-drag"), 3) << "two steps and the end";
  scene.mouse.clear();
  input.RightClickAt(700, 500);
  input.Wheel(-1);
  EXPECT_EQ(scene.mouse, (std::vector<std::string>{"move", "right-click", "move", "wheel"}));

  // Onto the front form: the document hears that the pointer left it, but the scene under the
  // form is not hovered (it named the structure behind an open form).
  scene.mouse.clear();
  input.MoveTo(150, 150);
  EXPECT_TRUE(scene.mouse.empty());
  scene.mouse.clear();
  input.LeftClickAt(150, 150);  // the form takes it
  EXPECT_TRUE(scene.mouse.empty());
}

TEST_F(DocumentPassesTest, EveryMouseEventStartsWithoutHighlightAndAnUnhandledMoveKeepsItThatWay) {
  scene.Open(5);
  ScriptedInput input;
  NameEntry liver_name;
  liver_name.Name = "Liver";
  ObjectState* liver = ObjectStateRegistry::GetOrCreate(17);
  liver->NameEntry = &liver_name;
  ObjectStateRegistry::Highlight(liver, true, document->Actions());
  EXPECT_EQ(document->highlightedName, "Liver");
  input.MoveTo(600, 400);
  EXPECT_EQ(document->highlightedName, "");
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 0);

  // The highlighted name is drawn next to the pointer only with the scene's "DrawName" switch on;
  // drawing needs a context, so only the decision is visible here: no crash without one.
  ObjectStateRegistry::Highlight(liver, true, document->Actions());
  document->Render();
}

// The document hears of an event while a capture exists when the capture left it unhandled (or
// when the root is the target). capture handles the copy -> capture afterwards:
//   plain move -> kept;  wheel, click -> released;  not handled -> kept, the scene gets it
TEST_F(DocumentPassesTest, TheCaptureEndsWhenItHandlesAnythingButAPlainMove) {
  scene.Open(5);
  struct Capture : Control {
    Capture() : Control(nullptr, "Menu", 0, 0, 10, 10) {}
    void DispatchMouse(MouseEventArgs& e) override {
      ++seen;
      if (handles) e.handled = true;
    }
    bool handles = true;
    int seen = 0;
  } capture;
  const auto event_of = [](MouseEventKind kind) {
    MouseEventArgs e;
    e.x = 500;
    e.y = 500;
    e.kind = kind;
    return e;
  };
  const struct {
    MouseEventKind kind;
    bool handles;
    bool kept;
  } cases[] = {{MouseEventKind::Move, true, true},          {MouseEventKind::Wheel, true, false},
               {MouseEventKind::LeftRelease, true, false},  {MouseEventKind::RightDrag, true, false},
               {MouseEventKind::Move, false, true},         {MouseEventKind::Wheel, false, true}};
  for (const auto& c : cases) {
    Toolkit().Input.capture = &capture;
    capture.handles = c.handles;
    scene.mouse.clear();
    MouseEventArgs e = event_of(c.kind);
    document->DispatchMouse(e);
    EXPECT_EQ(Toolkit().Input.capture == &capture, c.kept) << static_cast<int>(c.kind) << " " << c.handles;
    EXPECT_EQ(scene.mouse.empty(), c.handles) << "the scene hears only of what the capture left";
  }
  Toolkit().Input.capture = nullptr;
}

// seconds since the screenshot -> alpha
TEST(ScreenshotNotice, FadesFrom255To180InTheSecondAfterAScreenshot) {
  const struct {
    double seconds;
    int alpha;
  } fade[] = {{0.0, 255}, {0.25, 246}, {0.5, 235}, {0.75, 220}, {0.99, 189}, {1.0, 180}};
  for (const auto& c : fade) EXPECT_EQ(ScreenshotNotice::FadeAlpha(c.seconds), c.alpha) << c.seconds;

  const std::string plain = std::string("\xA9") + " Tarvello";
  EXPECT_EQ(ScreenshotNotice::Text(), plain);
  ScreenshotNotice notice;
  const struct {
    int32_t count;
    int64_t now_ms;
    std::string text;
    int alpha;
  } steps[] = {
      {0, 5000, plain, 128},                              // no screenshot yet
      {1, 6000, plain + " (Screenshot Captured)", 255},   // the count moved: shown from now
      {1, 6500, plain + " (Screenshot Captured)", 235},
      {1, 7000, plain + " (Screenshot Captured)", 180},   // exactly one second
      {1, 7001, plain, 128},
      {2, 9000, plain + " (Screenshot Captured)", 255},
  };
  for (const auto& s : steps) {
    const ScreenshotNotice::Look look = notice.Current(s.count, s.now_ms);
    EXPECT_EQ(look.text, s.text) << s.now_ms;
    EXPECT_EQ(look.alpha, s.alpha) << s.now_ms;
  }
}

namespace {
// Writes a small DICOM file; without a SOP Instance UID when `uid` is empty.
void WriteDicomFile(const std::string& path, const std::string& uid) {
  DcmFileFormat file;
  DcmDataset* data = file.getDataset();
  data->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
  if (!uid.empty()) data->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
  data->putAndInsertString(DCM_PatientID, "P-1");
  data->putAndInsertString(DCM_StudyInstanceUID, "1.2.3.4");
  data->putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4.5");
  const Uint16 pixels[4] = {1, 2, 3, 4};
  data->putAndInsertUint16(DCM_Rows, 2);
  data->putAndInsertUint16(DCM_Columns, 2);
  data->putAndInsertUint16Array(DCM_PixelData, pixels, 4);
  ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) << path;
}
}  // namespace

TEST_F(DocumentFixture, OnlyAReceivedFileWithItsSOPInstanceUIDIsFiled) {
  const std::string scratch = document->Receiver()->GetStorageDirectory();
  EXPECT_EQ(scratch, base.Path() + "/Scratch/");
  EXPECT_TRUE(std::filesystem::is_directory(scratch));
  EXPECT_EQ(document->Receiver()->FileReceived.num_slots(), 1u) << "connected at construction";

  WriteDicomFile(scratch + "with.dcm", "1.2.3.4.5.6");
  WriteDicomFile(scratch + "without.dcm", "");
  base.WriteFile("Scratch/broken.dcm", "not DICOM at all");
  const std::shared_ptr<StoreSCP> receiver = document->Receiver();
  for (const char* name : {"without.dcm", "with.dcm", "broken.dcm", "missing.dcm"})
    receiver->FileReceived(receiver, scratch + name);  // as the receiver announces a stored file

  const std::shared_ptr<ImportDicomSeries> series = document->ReceivedFiles()->FindSeries("1.2.3.4.5");
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->GetChildren().size(), 1u);
  const std::shared_ptr<DcmDataset> filed = series->GetImage(0)->GetRecord()->Get();
  OFString uid;
  EXPECT_TRUE(filed->findAndGetOFString(DCM_SOPInstanceUID, uid).good());
  EXPECT_EQ(std::string(uid.c_str()), "1.2.3.4.5.6");
  const Uint16* pixels = nullptr;
  EXPECT_TRUE(filed->findAndGetUint16Array(DCM_PixelData, pixels).good()) << "read from the file when used";
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[3], 4);
}

TEST_F(DocumentFixture, ShutdownDeletesTheReceiverFolder) {
  const std::string scratch = document->Receiver()->GetStorageDirectory();
  base.WriteFile("Scratch/received.dcm", "x");
  document->DeleteReceiverStorage();
  EXPECT_FALSE(std::filesystem::exists(scratch));
}
