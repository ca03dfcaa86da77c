#include "tools/TextControl.h"

#include <algorithm>

#include "atlasviews/Scene.h"
#include "atlas/StructureNames.h"
#include "core/FileHelpers.h"
#include "core/StringHelpers.h"
#include "core/Log.h"
#include "gui/Font.h"
#include "gui/Form.h"
#include "gui/HeldKeys.h"
#include "gui/Label.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "network/ReceivedName.h"
#include "network/ServerInterface.h"
#include "platform/Clock.h"
#include "tools/ElementLink.h"
#include "tools/TextPageCut.h"
#include "tools/TextPageElements.h"
#include "tools/TextPageMarkup.h"
#include "tools/URLLink.h"

namespace {
// Elements are this much narrower than the view (room for the bar), but never below the minimum.
constexpr int32_t kElementInset = 30;
constexpr int32_t kMinimumElementWidth = 100;
constexpr float kLinesPerWheelStep = 3.0f;

int32_t LineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }
}  // namespace

TextControl::TextControl(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t width, int32_t height)
    : SubView(parent, name, top, left, width, height, false, 0, 0) {
  SetClip(true);
}

void TextControl::RequestText(int32_t uid) {
  askedAgain_ = false;
  Ask(uid);
}

void TextControl::Ask(int32_t uid) {
  waitingPage_ = WaitingPageText(uid);
  ServerInterface* server = TheServerInterface();
  linksAtRequest_ = server != nullptr ? server->LinksMade() : 0;
  {
    // Asked under the lock that the replies are stored under: no reply to an earlier request can
    // land between the waiting page and the request that supersedes it.
    ScopedLock guard(ReplyLock());
    incomingText_ = waitingPage_;
    note_ = {};
    if (server != nullptr) server->GetText(uid, &incomingText_, &note_);
  }
  ScrollToTop();
  awaitingReply_ = true;
  unanswered_ = false;
  requestedAtMs_ = platform::MonotonicMilliseconds();
  currentUid_ = uid;
  // The caption follows every request, so that no earlier page's title stands over this one.
  const std::string name = scene_ != nullptr ? LookupStructureName(uid) : "";
  if (auto* form = dynamic_cast<Form*>(parent)) form->SetText(name.empty() ? "Structure " + IntToString(uid) : name);
  BringToFront();
}

void TextControl::ShowText(const std::string& page, const std::string& title) {
  ScrollToTop();
  currentUid_ = -1;
  awaitingReply_ = false;
  unanswered_ = false;
  {
    // A structure's page still on its way would replace this one: it is no longer waited for.
    ScopedLock guard(ReplyLock());
    if (ServerInterface* server = TheServerInterface()) server->DropTextRequests(&incomingText_);
    note_ = {};
    incomingText_ = page;
    incomingTitle_ = title;
  }
  BringToFront();
}

void TextControl::ScrollToTop() {
  VerticalBar().SetPosition(0.0f);
  HorizontalBar().SetPosition(0.0f);
}

void TextControl::OnUpdate() {
  CheckReplyWait();
  BuildPage();
}

void TextControl::CheckReplyWait() {
  if (awaitingReply_ && platform::MonotonicMilliseconds() - requestedAtMs_ >= kReplyWaitMs) {
    awaitingReply_ = false;
    unanswered_ = true;
    Log("Text Request Unanswered (UID=" + IntToString(currentUid_) + ")");
    unansweredPage_ = UnansweredPageText(currentUid_, static_cast<int32_t>(kReplyWaitMs / 1000));
    ScopedLock guard(ReplyLock());
    // A reply that came just now wins; the waiting page not built yet does not.
    if (incomingText_.empty() || incomingText_ == waitingPage_) incomingText_ = unansweredPage_;
  }
  ServerInterface* server = TheServerInterface();
  if (server == nullptr || !(awaitingReply_ || unanswered_)) return;
  // Asking again at once only the first time: a server that fails every request is asked once a
  // wait bound, not as fast as the link can be made again.
  if (askedAgain_ && !unanswered_) return;
  bool failed = false;
  {
    ScopedLock guard(ReplyLock());
    failed = note_.failed;
  }
  if (failed && server->IsConnected() && server->LinksMade() != linksAtRequest_) {
    Log("Link Back: Asking Again (UID=" + IntToString(currentUid_) + ")");
    askedAgain_ = true;
    Ask(currentUid_);
  }
}

void TextControl::BuildPage() {
  std::string incoming;
  {
    ScopedLock guard(ReplyLock());
    const bool replied = !incomingText_.empty() && incomingText_ != waitingPage_ &&
                         incomingText_ != unansweredPage_;
    if (note_.refusedLength != 0 && !replied) {
      // No other host's reply came: the page says why this one is not shown.
      Log("Text Page Too Long (UID=" + IntToString(currentUid_) + ", Bytes=" +
          UIntToString(note_.refusedLength) + ", Limit=" + UIntToString(note_.limit) + ")");
      incomingText_ = TooLongPageText(currentUid_, note_.refusedLength, note_.limit);
    }
    note_.refusedLength = 0;
    if (incomingText_.empty()) return;
    incoming.swap(incomingText_);
  }
  // Any text but the pages this view queued itself is a server's reply.
  if (incoming != waitingPage_ && incoming != unansweredPage_) {
    awaitingReply_ = false;
    unanswered_ = false;
  }
  CutPage shown = CutPageToShownPart(incoming);
  std::string().swap(incoming);  // what a long reply brought beyond the cut goes at once
  if (shown.cut)
    Log("Text Page Cut (UID=" + IntToString(currentUid_) +
        ", Lines=" + Int64ToString(static_cast<int64_t>(shown.lines)) + ")");
  pageText_ = std::move(shown.text);
  title_ = incomingTitle_.empty() ? pageText_ : incomingTitle_;
  incomingTitle_.clear();
  DeleteChildren();
  ScopedLock tree(Toolkit().GuiTreeLock);
  for (const std::string& line : PageLines(pageText_)) AddElement(ParsePageLine(line));
  Relayout();
}

void TextControl::AddElement(const PageLine& line) {
  Control* element = nullptr;
  bool spaced = true;
  switch (line.kind) {
    case PageElementKind::StructureLink: {
      auto* link = new ElementLink(this, line.uid);
      link->SetScene(scene_);
      const std::string text = line.hasLinkText ? line.linkText : LookupStructureName(line.uid);
      // A link without a text stays on the page, empty and without its spacer.
      spaced = !text.empty();
      if (spaced) link->SetText(text.front() == '\t' ? text : "\t" + text);
      element = link;
      break;
    }
    case PageElementKind::WebLink: {
      auto* link = new URLLink(this, line.target);
      link->SetScene(scene_);
      link->SetText("\t" + line.linkText);
      element = link;
      break;
    }
    case PageElementKind::Picture: {
      auto* picture = new PictureInfo(this);
      // The page comes from a server: a path that would leave the base folder is not loaded.
      const CheckedName checked = CheckReceivedName(line.target);
      if (checked.accepted)
        picture->SetPicture(BaseFolder() + "/" + checked.relative);
      else
        Log("TextControl: picture \"" + line.target + "\" refused: " + checked.refusal);
      element = picture;
      break;
    }
    case PageElementKind::Rule: element = new HR(this, width, LineHeight() / 2); break;
    case PageElementKind::Text: element = new TextInfo(this, line.text); break;
  }
  // The view clips each element to what shows of it: a long text draws only those rows.
  if (auto* label = dynamic_cast<Label*>(element)) label->SetDrawOnlyRowsInScissor(true);
  // Laid out once the whole page is in (BuildPage), not after every element.
  ScopedLock tree(Toolkit().GuiTreeLock);
  Content().Add(element);
  AddChild(element);
  if (spaced) Content().Add(Toolkit().TinySpacer);  // layout room only: the shared spacer has no parent
}

void TextControl::Layout(int32_t marginX, int32_t marginY) {
  {
    ScopedLock tree(Toolkit().GuiTreeLock);
    ScopedLock own(lock);
    const int32_t element_width = std::max(kMinimumElementWidth, width - kElementInset);
    for (Control* child : children) {
      child->SetWidth(element_width);
      child->Relayout();  // labels wrap to the new width
    }
  }
  SubView::Layout(marginX, marginY);
}

void TextControl::OnMouseWheel(MouseEventArgs& event) {
  if (event.handled) return;
  const int32_t content_height = ContentHeight();
  if (content_height > 0) {
    const float lines = ShiftHeld() ? 1.0f : kLinesPerWheelStep;
    const float step = (event.wheel > 0 ? -1.0f : 1.0f) * lines * static_cast<float>(LineHeight()) /
                       static_cast<float>(content_height);
    Slider& bar = VerticalBar();
    bar.SetPosition(std::clamp(bar.GetPosition() + step, 0.0f, 1.0f));
    OnChildActivated(&bar);
  }
  event.handled = true;
}
