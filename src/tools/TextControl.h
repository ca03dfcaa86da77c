// tools/TextControl.h
// The text viewer's page: a scrolled view that shows one page of markup (tools/TextPageMarkup.h)
// as a column of element controls, each followed by a 2-pixel spacer (except a structure link
// left without a text). A page is either a structure's text, asked of the server link by
// RequestText (the waiting page stands until the reply arrives), or a text handed over by
// ShowText (current UID -1). Each update takes a waiting
// incoming text, if any, and rebuilds the whole page from it, also when it equals the page shown;
// an empty incoming text changes nothing. A long page shows only its first part and says that it
// was cut (tools/TextPageCut.h; logged as "Text Page Cut"). A picture whose path would leave the base folder is not
// loaded. The wheel anywhere over the page scrolls it (three lines a step, one with Shift).
// A structure's request that no server answers within the link's wait bound (kReplyWaitMs) gets
// the page saying so; a reply refused for its length gets, at once, the page saying that it is
// too long to show. A request that failed asks once more by itself, as Refresh does, when the link
// has been made again since it was asked (at once the first time, then each time the wait bound
// has passed). Only the page last asked for is waited for: an earlier request still on its way
// is dropped by the link, or its reply thrown away.
// Made by the text viewer form (HTMLForm), which owns it; it owns its elements.
// Threads: GUI thread, except the incoming text, which the server link's client threads write
// under ReplyLock(); the page reads and empties it under the same lock.
#pragma once

#include <cstdint>
#include <string>

#include "gui/SubView.h"
#include "network/ServerInterface.h"

class Scene;  // atlasviews/Scene.h

struct PageLine;

class TextControl : public SubView {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  TextControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height);

  // ---- Control overrides, in slot order -------------------------------------------------------
  // Every element max(100, view width - 30) wide (labels wrap again), then the view's layout.
  void Layout(int32_t marginX, int32_t marginY) override;
  void OnUpdate() override;  // CheckReplyWait, then BuildPage
  void OnMouseWheel(MouseEventArgs& event) override;

  // ---- New operations -------------------------------------------------------------------------
  // Shows the waiting page for the structure, scrolls to the top, asks every server for its text,
  // names the form around it after the structure and comes to the front.
  void RequestText(int32_t uid);
  // Shows a page given as text: scrolled to the top, current UID -1, in front.
  void ShowText(const std::string& page, const std::string& title);
  // Rebuilds the page when an incoming text waits (see above), cut to its shown part.
  void BuildPage();
  // After the wait bound without a reply: the unanswered page. A failed request: asks again
  // once the server link has been made again since (see above).
  void CheckReplyWait();

  // How long a structure's text is waited for: the server link's own bound for a reply.
  static constexpr int64_t kReplyWaitMs =
      static_cast<int64_t>(ServerInterface::kWaitTurnMs) * ServerInterface::kMaxWaitTurns;

  int32_t CurrentUid() const { return currentUid_; }
  const std::string& PageText() const { return pageText_; }
  const std::string& Title() const { return title_; }
  // The destination of the server link's reply; written and read under ReplyLock().
  std::string* IncomingText() { return &incomingText_; }

 private:
  // The element of one line, added to the content with its spacer.
  void AddElement(const PageLine& line);
  void ScrollToTop();
  // Shows the waiting page and asks every server; RequestText and the page's own asking again.
  void Ask(int32_t uid);

  int32_t currentUid_ = 0;
  // The request of the page shown: asked at (monotonic ms), answered or not, given up on.
  bool awaitingReply_ = false;
  int64_t requestedAtMs_ = 0;
  bool unanswered_ = false;
  int32_t linksAtRequest_ = 0;  // the server link's count of connections made, when asked
  bool askedAgain_ = false;     // the page has asked again by itself since RequestText
  std::string waitingPage_;     // as RequestText queued it: building it is no reply
  std::string unansweredPage_;  // as CheckReplyWait queued it
  TextRequestNote note_;        // under ReplyLock(), as the incoming text
  std::string incomingText_;
  std::string incomingTitle_;
  std::string pageText_;
  std::string title_;
 private:
  Scene* scene_ = nullptr;
};
