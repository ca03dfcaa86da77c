// The document's forms: their order, places and sizes for a window size, what is visible after
// start-up, and the agreement's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DocumentFixture.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlas/SceneWithVolumes.h"
#include "core/BackgroundWork.h"
#include "core/StringHelpers.h"
#include "gui/PictureButton.h"
#include "dicom/StoreSCP.h"
#include "gui/GLTaskQueue.h"
#include "gui/ToolkitContext.h"
#include "platform/TcpSocket.h"
#include "viewer/shell/EULAControl.h"
#include "viewer/shell/ResizeWindowState.h"

namespace {

int32_t RoundUp4(int32_t value) { return (value + 3) / 4 * 4; }

constexpr int32_t kOwnSize = -1;  // a form that sizes itself from the asked size
constexpr int32_t kGrowsToContent = -2;  // a size that grows from the asked one to the content

struct Place {
  std::string name;
  int32_t top, left, width, height;
  int32_t grownAtLeast = 100;  // the least size a kGrowsToContent side ends with
};

// The form table for a window W x H with default line height F, as the forms stand after Accept:
// widths rounded up to a multiple of 4 as every form rounds them, the key views form moved to the
// bottom by the case opening, the draw tools form moved under the master form, and the alignment
// form and info panel placed by the document's layout when body area 5 opened. The volume form
// asks for 600 x 200 and grows to its rows and editor (height `v`); the clip-plane form stands
// under it. bar: the height the area-of-interest bar takes once its row of buttons is laid out.
std::vector<Place> ExpectedPlaces(int32_t w, int32_t h, int32_t f, int32_t bar, int32_t v) {
  // The master form grows to its picture buttons (a 32-pixel picture over a caption line) and margins.
  const int32_t master_height = 32 + f + 6 + 2 * 7, master_bottom = master_height;
  const int32_t side = h - master_height - 50;
  const int32_t a = master_height + bar;  // bottom of the area-of-interest form
  const int32_t info_width = RoundUp4(350);
  return {
      {"ColorForm", 250, 250, kOwnSize, kOwnSize},  // grows to its wheel and sliders
      {"MessageBox", h / 4, w / 4, RoundUp4(w / 2), h / 2},
      {"EULAForm", h / 4, w / 4, RoundUp4(w / 2), h / 2},
      {"LightingForm", 350, 350, 400, kGrowsToContent},
      {"OverlayImportForm", 200, 200, 300, 300},
      {"WindowForm", 150, 150, 600, v},
      {"SearchForm", 0, 0, RoundUp4(w), master_height},
      {"LogicForm", 75, 75, 600, 600},
      {"KeyForm", h - 350, 0, 640, 350},
      {"KeyAlignForm", master_height + 10, (w - side) / 2, side, side},
      {"TextureViewerForm", 120, 120, 240, 240},
      {"ZorvaneForm", master_bottom, 445, 480, 90},
      {"LoadFileForm", master_bottom, w / 3, RoundUp4(w / 2), h - 60},
      {"DrawToolsForm", master_bottom + 10, 10, RoundUp4(350), kGrowsToContent},
      {"MatrixForm", h / 2, w / 2, kGrowsToContent, kGrowsToContent},
      {"ScreenShotForm", 400, 400, kGrowsToContent, kGrowsToContent, 52},
      {"ClipPlaneForm", 150 + v + 10, 10, 500, kGrowsToContent},
      {"AreaOfInterestForm", master_height, 0, RoundUp4(w), bar},
      {"DiagnosticForm", a, 0, RoundUp4(350), h - a},
      {"HTMLForm", a, RoundUp4(350) / 2, RoundUp4(350), h - a},
      {"InfoForm", a, w - info_width, info_width, h - a},
      {"AreaOfInterestPreviewForm", a, 0, 128, h - a},
      {"DisplacementForm", master_bottom + h / 2, 0, 400, kGrowsToContent},
      {"SegmentForm", master_bottom + 20, 0, 400, h - master_bottom - 50},
      {"BodyAreaTextureForm", a + 10, 0, 512, 512},
  };
}

class DocumentFormsTest : public DocumentFixture {};

class SmallWindowFormsTest : public DocumentFixture {
 protected:
  SmallWindowFormsTest() : DocumentFixture(1024, 768) {}
};

void ExpectFormTable(const DocumentForms& forms, int32_t w, int32_t h) {
  const int32_t f = Toolkit().DefaultFont->LineHeight();
  ASSERT_TRUE(forms.progressBar);
  EXPECT_EQ(forms.progressBar->GetTop(), h / 2 - f / 2);
  EXPECT_EQ(forms.progressBar->GetLeft(), w / 2 - (w / 4) / 2);
  EXPECT_EQ(forms.config->GetTop(), 150);
  EXPECT_EQ(forms.config->GetLeft(), 150);
  const int32_t bar = forms.areaOfInterest->GetHeight();
  EXPECT_GE(bar, 25);  // made 25 high, grown to its buttons
  const int32_t v = forms.windowing->GetHeight();
  EXPECT_GE(v, 200);
  EXPECT_LE(v, 200 + 2 * f) << "grown by the content only";
  for (const Place& expected : ExpectedPlaces(w, h, f, bar, v)) {
    const std::vector<Control*> all = RecordedForms(forms);
    const auto found = std::find_if(all.begin(), all.end(), [&](Control* c) { return c->Name() == expected.name; });
    ASSERT_NE(found, all.end()) << expected.name;
    Control* form = *found;
    EXPECT_EQ(form->GetTop(), expected.top) << expected.name;
    EXPECT_EQ(form->GetLeft(), expected.left) << expected.name;
    if (expected.width == kOwnSize) {
      EXPECT_GE(form->GetWidth(), 350) << expected.name;
      EXPECT_GE(form->GetHeight(), 250) << expected.name;
      continue;
    }
    if (expected.width == kGrowsToContent)
      EXPECT_GE(form->GetWidth(), expected.grownAtLeast) << expected.name;
    else
      EXPECT_EQ(form->GetWidth(), expected.width) << expected.name;
    if (expected.height == kGrowsToContent)
      EXPECT_GE(form->GetHeight(), expected.grownAtLeast) << expected.name;
    else
      EXPECT_EQ(form->GetHeight(), expected.height) << expected.name;
  }
  // The main control panel grows to its rows and stands at the bottom, centred.
  OpacityForm* panel = forms.opacity;
  EXPECT_GE(panel->GetWidth(), 400);
  EXPECT_GT(panel->GetHeight(), 200);
  EXPECT_EQ(panel->GetTop(), h - panel->GetHeight());
  EXPECT_EQ(panel->GetLeft(), (w - panel->GetWidth()) / 2);
  // The case start form asks for 500 x 200, grows to its largest page and is centred again.
  Control* caseStart = forms.bodyAreaSelection;
  EXPECT_GE(caseStart->GetWidth(), 500);
  EXPECT_GE(caseStart->GetHeight(), 200);
  EXPECT_EQ(caseStart->GetTop(), (h - caseStart->GetHeight()) / 2);
  EXPECT_EQ(caseStart->GetLeft(), (w - caseStart->GetWidth()) / 2);
}

}  // namespace

TEST_F(DocumentFormsTest, FormsStandInTheirOrderAndPlaces) {
  StartAndAccept();
  const DocumentForms& forms = TheDocumentForms();
  for (Control* form : RecordedForms(forms)) {
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetParent(), document.get()) << form->Name();
  }
  ExpectFormTable(forms, kWidth, kHeight);

  // Created in the fixed order, the scene owner between the agreement and the lighting form.
  std::vector<std::string> created;
  for (const std::string& line : LoggedMessages())
    if (line.rfind("Create Form: ", 0) == 0 || line == "Make Dazo") created.push_back(line);
  const std::vector<std::string> order = {
      "ProgressBarForm", "ColorForm", "MessageBox", "ConfigForm", "EULAForm", "Make Dazo", "LightingForm",
      "OverlayImportForm", "WindowForm", "SearchForm", "LogicForm", "KeyForm", "KeyAlignForm",
      "TextureViewerForm", "BodyAreaSelectionForm", "ZorvaneForm", "LoadFileForm", "DrawToolsForm",
      "MatrixForm", "ScreenShotForm", "ClipPlaneForm", "AreaOfInterestForm", "DiagnosticForm", "HTMLForm",
      "InfoForm", "AreaOfInterestPreviewForm", "OpacityForm", "DisplacementForm", "SegmentForm",
      "BodyAreaTextureForm"};
  ASSERT_EQ(created.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(created[i], order[i] == "Make Dazo" ? order[i] : "Create Form: " + order[i]);
}

TEST_F(SmallWindowFormsTest, TheTableFollowsTheWindowSize) {
  StartAndAccept();
  ExpectFormTable(TheDocumentForms(), 1024, 768);
}

// After Accept at start-up body area 5 opens, and opening an area arranges the forms:
//   shown: master, area-of-interest bar, area preview; everything else hidden (the agreement, the
//   key views, the info panel and the main control panel too); the case counts as open.
TEST_F(DocumentFormsTest, AfterAcceptOnlyTheCaseFormsAreShown) {
  StartAndAccept();
  const DocumentForms& forms = TheDocumentForms();
  const std::vector<Control*> shown = {forms.search, forms.areaOfInterest, forms.areaOfInterestPreview};
  for (Control* form : RecordedForms(forms)) {
    const bool expected_shown = std::find(shown.begin(), shown.end(), form) != shown.end();
    EXPECT_EQ(!form->IsHidden(), expected_shown) << form->Name();
  }
  EXPECT_TRUE(forms.progressBar->IsHidden());
  EXPECT_TRUE(document->caseOpen);
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 255);

  document->Update();  // the update pass keeps the selection, windowing and clip-plane forms hidden
  forms.bodyAreaSelection->Control::Show();
  forms.windowing->Control::Show();
  forms.clipPlane->Control::Show();
  document->Update();
  EXPECT_TRUE(forms.bodyAreaSelection->IsHidden());
  EXPECT_TRUE(forms.windowing->IsHidden());
  EXPECT_TRUE(forms.clipPlane->IsHidden());
}

// The report form opens at the window's bottom right; made smaller, the window left it off-screen
// (only its height followed the window's, to nothing or less once its top was below the new
// bottom). Now it is moved left and up into the window, and shortened only when it is taller than
// the room under the bars.
TEST_F(DocumentFormsTest, AReportLeftOpenStaysInsideAWindowMadeSmaller) {
  StartAndAccept();
  DiagnosticForm* report = TheDocumentForms().diagnostic;
  const int32_t room_top = TheDocumentForms().areaOfInterest->Bottom();
  constexpr int32_t kSmallerWidth = 960, kSmallerHeight = 700;
  const struct {
    const char* what;
    int32_t height;             // of the report as it opens
    int32_t top, height_after;  // in the smaller window
  } cases[] = {
      {"a report that fits keeps its size at the new bottom right", 300, kSmallerHeight - 300, 300},
      {"a report taller than the room under the bars is shortened to it", kHeight - room_top,
       room_top, kSmallerHeight - room_top},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResizeWindowState(kWidth, kHeight);
    document->Relayout();
    report->SetHeight(c.height);
    report->ShowForRegions({});
    ASSERT_EQ(report->GetLeft(), kWidth - report->GetWidth());
    ASSERT_EQ(report->Bottom(), kHeight);

    ResizeWindowState(kSmallerWidth, kSmallerHeight);
    document->Relayout();
    EXPECT_EQ(report->GetLeft(), kSmallerWidth - report->GetWidth());
    EXPECT_EQ(report->GetTop(), c.top);
    EXPECT_EQ(report->GetHeight(), c.height_after);
    EXPECT_FALSE(report->IsHidden());
  }
}

// After the window had been one pixel high, the report opened as a bare close box: the window cut
// the forms it keeps open to nothing and never gave them their height back. Now the window growing
// again gives the report and the page viewer their own sizes back.
TEST_F(DocumentFormsTest, TheReportHasItsSizeBackAfterTheWindowWasOnePixelHigh) {
  StartAndAccept();
  DiagnosticForm* report = TheDocumentForms().diagnostic;
  HTMLForm* pages = TheDocumentForms().html;
  report->ShowForRegions({});
  pages->Show();
  const int32_t report_width = report->GetWidth(), report_height = report->GetHeight();
  const int32_t pages_width = pages->GetWidth(), pages_height = pages->GetHeight();
  ASSERT_GT(report_height, 300);

  ResizeWindowState(kWidth, 1);
  document->Relayout();
  EXPECT_EQ(report->GetHeight(), 0) << "cut to the window";
  report->Hide();
  ResizeWindowState(kWidth, kHeight);
  document->Relayout();
  report->ShowForRegions({});
  EXPECT_EQ(report->GetWidth(), report_width);
  EXPECT_EQ(report->GetHeight(), report_height);
  EXPECT_EQ(report->Bottom(), kHeight);
  EXPECT_EQ(pages->GetWidth(), pages_width);
  EXPECT_EQ(pages->GetHeight(), pages_height);
}

TEST_F(DocumentFormsTest, TheAgreementShowsResource135WithoutCarriageReturns) {
  document->CreateForms();
  EULAForm* agreement = TheDocumentForms().eula;
  ASSERT_NE(agreement, nullptr);
  EXPECT_FALSE(agreement->IsHidden());
  const std::string text = RemoveAll(LoadTextResource(135), "\r");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(agreement->TextArea()->LineCount(), CountOccurrences(text, "\n") + 1);

  agreement->Control::Hide();
  document->ShowAgreement();
  EXPECT_EQ(TheDocumentForms().eula, agreement) << "a second agreement step reuses the form";
  EXPECT_FALSE(agreement->IsHidden());
}

TEST_F(DocumentFormsTest, DeclineEndsTheRunAndOnlyAcceptAccepts) {
  document->CreateForms();
  for (const int other : {0, 1, 2, 3, 6, -1}) {
    document->OnAgreementAnswer(other);
    EXPECT_EQ(document->SceneOrNull(), nullptr) << other;
    EXPECT_TRUE(Toolkit().Window.Running) << other;
  }
  EXPECT_FALSE(Logged("User accepted the terms of the agreement"));

  TheDocumentForms().eula->DeclineButton()->Click();
  EXPECT_TRUE(Logged("User declined the terms of the agreement"));
  EXPECT_FALSE(Toolkit().Window.Running);
  EXPECT_EQ(document->SceneOrNull(), nullptr);
  EXPECT_TRUE(TheDocumentForms().eula->IsHidden());
}

TEST_F(DocumentFormsTest, ASecondAcceptMakesNoFormsAndOnlyOpensBodyArea5) {
  StartAndAccept();
  const size_t forms_made = document->Children().size();
  Scene* scene = document->SceneOrNull();
  document->OnAgreementAnswer(4);
  EXPECT_EQ(document->Children().size(), forms_made);
  EXPECT_EQ(document->SceneOrNull(), scene);
  int made = 0, opened = 0;
  for (const std::string& line : LoggedMessages()) {
    made += line == "Make Dazo";
    opened += line == "Go Button (Only Body Area) (BodyArea=5)";
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(opened, 2);
}

// "Auto" on the document's alignment tool runs the scan set's own registration: on a worker that
// never waits for the GUI thread (its progress form is only posted), so the wait at shutdown ends.
TEST_F(DocumentFormsTest, TheAlignmentToolRegistersTheSetAndKeepsVolumeRenderingOff) {
  struct ScopedAutoRegister {
    bool before = TheProgramOptions().AutoRegister;
    ScopedAutoRegister() { TheProgramOptions().AutoRegister = true; }  // "--reg": "Auto" is laid out
    ~ScopedAutoRegister() { TheProgramOptions().AutoRegister = before; }
  } auto_register;
  StartAndAccept();
  auto made = std::make_unique<SceneWithVolumes>(2);
  SceneWithVolumes* scene = made.get();
  document->ReplaceScene(std::move(made));  // the document owns it from here
  for (const auto& volume : scene->set->GetVolumes()) volume->voxels.clear();  // nothing to register
  KeyAlignForm* tool = TheDocumentForms().keyAlign;
  GLTaskQueue::Shared().RunAll();

  Control* auto_button = nullptr;
  for (Control* child : tool->Children())
    if (child->Text() == "Auto") auto_button = child;
  ASSERT_NE(auto_button, nullptr);
  auto_button->Click();
  WaitForBackgroundWork();
  EXPECT_FALSE(tool->RegistrationRunning());
  // The run posted the making, steps, hiding and release of its progress form; without a run
  // installed nothing is posted.
  EXPECT_GT(GLTaskQueue::Shared().PendingCount(), 0u);
  GLTaskQueue::Shared().RunAll();
  for (Control* child : document->Children()) EXPECT_NE(child->Name(), "FileProgressBarForm");

  scene->Views().volumeRendering = true;
  tool->OnUpdate();
  EXPECT_FALSE(scene->Views().volumeRendering);
}

// A receiver port that another program holds: before, the failure went only to the log, where
// nobody saw it. Now the message box tells it after Accept, once, and the run goes on.
class BusyReceiverPortTest : public DocumentFixture {
 protected:
  BusyReceiverPortTest() : DocumentFixture(kWidth, kHeight, HeldPort()) {}
  ~BusyReceiverPortTest() override { platform::CloseSocket(HeldListener()); }
  static platform::SocketHandle& HeldListener() {
    static platform::SocketHandle listener = platform::kNoSocket;
    return listener;
  }
  static int32_t HeldPort() {
    uint16_t port = 0;
    HeldListener() = platform::ListenLoopback(0, port);
    return port;
  }
};

TEST_F(BusyReceiverPortTest, TheReceiverThatCannotListenIsToldOnceAfterAccept) {
  EXPECT_EQ(document->Receiver()->BoundPort(), -1);
  document->CreateForms();
  EXPECT_FALSE(Logged("CAPTION = DICOM Receiver")) << "not over the agreement";
  TheDocumentForms().eula->AcceptButton()->Click();
  EXPECT_FALSE(TheMessageBox()->IsHidden());
  EXPECT_TRUE(Toolkit().Window.Running);
  document->OnAgreementAnswer(4);
  int told = 0;
  for (const std::string& line : LoggedMessages()) told += line == "CAPTION = DICOM Receiver";
  EXPECT_EQ(told, 1);
}

// A storage folder the receiver could not make (the program's folder read-only) was said only in
// the log, while every image sent was refused. Now the message box tells it after Accept, with the
// system's reason, as for a port the receiver cannot open.
class BlockedStorageFolderTest : public DocumentFixture {
 protected:
  BlockedStorageFolderTest() {
    document.reset();  // its receiver empties Scratch/ as it goes
    base.WriteFile("in the way", "a file");
    std::filesystem::create_symlink(base / "in the way", base / "Scratch");  // never deleted: a link
    document = std::make_unique<GLDocument>();
    SetMainDocument(document.get());
    Toolkit().Window.DocumentRoot = document.get();
  }
};

TEST_F(BlockedStorageFolderTest, AReceiverThatCannotMakeItsStorageFolderIsToldAfterAccept) {
  EXPECT_GT(document->Receiver()->BoundPort(), 0) << "it listens all the same";
  StartAndAccept();
  EXPECT_FALSE(TheMessageBox()->IsHidden());
  EXPECT_TRUE(Logged("CAPTION = DICOM Receiver"));
  EXPECT_TRUE(Logged("MESSAGE = The DICOM receiver cannot make the storage folder " + base / "Scratch" +
                     ": a file of that name is in the way. Images sent to this computer are refused until it can "
                     "store them: let the program write in its folder, or make room on its disk."));
}

TEST_F(DocumentFormsTest, AReceiverOnAFreePortTellsNothing) {
  EXPECT_GT(document->Receiver()->BoundPort(), 0);
  StartAndAccept();
  EXPECT_FALSE(Logged("CAPTION = DICOM Receiver"));
}
