/*
 * Puts three buttons over one page control and keeps a list of visited UIDs with an index to the
 * current one. Back, Forward, Refresh and outside callers all go through NavigateTo, which updates
 * the list, makes the form visible and then asks the page for its text. ShowText bypasses the
 * list.
 */
#include "tools/HTMLForm.h"

#include <tinyxml.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/PictureButton.h"
#include "gui/Spacer.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"
#include "tools/TextControl.h"

namespace {
constexpr int32_t kHtmlFormMargin = 7;
constexpr int kHtmlBackPicture = 236;
constexpr int kForwardPicture = 237;
constexpr int kRefreshPicture = 238;
// The page starts this much smaller than the form; the layout then stretches it.
constexpr int32_t kPageWidthInset = 50;
constexpr int32_t kPageHeightInset = 25;
// Where a form that was dragged out of view comes back to.
constexpr int32_t kBackOnScreen = 100;
constexpr int32_t kBottomReach = 10;

}  // namespace

HTMLForm::HTMLForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                   int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  const auto button = [this](std::unique_ptr<PictureButton>& slot, const char* buttonName,
                             int picture, const char* tooltip) {
    OwnChild(slot, tooltip, this, buttonName, 0, 0, 0, 0, picture, picture, buttonName);
  };
  button(back_, "Back", kHtmlBackPicture, "Back to the previous page.");
  button(forward_, "Forward", kForwardPicture,
         "Forward to the next page (if you have previously gone back).");
  button(refresh_, "Refresh", kRefreshPicture, "Refresh the current page.");
  OwnChild(page_, "", this, "TextControl", 0, 0, width - kPageWidthInset,
           height - kPageHeightInset);
  VerticalLayout* column = Content();
  FormRows::Append(
      column,
      {rows_.Row({back_.get(), Toolkit().DefaultSpacer, forward_.get(), Toolkit().DefaultSpacer, refresh_.get()}),
       Toolkit().DefaultSpacer, Stretched(page_.get())});
  column->AttachChildren();
  AddChild(page_.get());  // a stretched item is not attached by the layout
  SetResizable(true, true, true, true);
  // A virtual call in a constructor runs this class's own Layout, which uses page_, so page_ must
  // exist by now.
  Layout(kHtmlFormMargin, kHtmlFormMargin);
}

HTMLForm::~HTMLForm() = default;

void HTMLForm::Layout(int32_t marginX, int32_t marginY) {
  // The base layout goes first because it gives the page the rectangle that Relayout then fills.
  Form::Layout(marginX, marginY);
  page_->Relayout();  // a stretched view places its content only when laid out itself
}

void HTMLForm::OnChildActivated(Control* child) {
  if (child == back_.get()) {
    // The index moves before the call, so NavigateTo finds the UID already current and keeps the
    // later entries for Forward. With entries A, B and index 1, Back sets 0 and opens A.
    if (historyIndex_ > 0) NavigateTo(history_[static_cast<std::size_t>(--historyIndex_)]);
  } else if (child == forward_.get()) {
    // The size is cast to signed so that the comparison holds for an empty history: -1 + 1 is not
    // below 0.
    if (historyIndex_ + 1 < static_cast<int32_t>(history_.size()))
      NavigateTo(history_[static_cast<std::size_t>(++historyIndex_)]);
  } else if (child == refresh_.get()) {
    NavigateTo(page_->CurrentUid());
  } else {
    Form::OnChildActivated(child);
  }
}

void HTMLForm::ShowText(const std::string& page, const std::string& title) {
  // The history index stays put, so the next NavigateTo compares with the entry that was current
  // before the text.
  hidden = false;
  page_->ShowText(page, title);
}

void HTMLForm::NavigateTo(int32_t uid) {
  Log("Navigate To URL (UID=" + IntToString(uid) + ")");
  hidden = false;
  // -1 means nothing was opened yet; it is tested first because the next branch uses the index to
  // read the list.
  if (historyIndex_ == -1) {
    history_.push_back(uid);
    historyIndex_ = static_cast<int32_t>(history_.size()) - 1;
  } else if (uid != history_[static_cast<std::size_t>(historyIndex_)]) {
    // With A, B, C and index 0, opening D cuts the list to A, appends D and leaves the index at 1.
    history_.resize(static_cast<std::size_t>(historyIndex_) + 1);
    history_.push_back(uid);
    ++historyIndex_;
  }
  const WindowState& window = Toolkit().Window;
  // In a window 800 high a top of 789 stays, while 790 is moved.
  if (top < 0 || top + kBottomReach >= window.Height) SetTop(kBackOnScreen);
  // Only the middle counts: left -100 with width 300 gives 50 and stays, left -200 gives -50 and
  // moves.
  const int32_t middle = left + width / 2;
  if (middle < 0 || middle > window.Width) SetLeft(kBackOnScreen);
  Show();
  BringToFront();
  page_->RequestText(uid);
}

bool HTMLForm::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  Log("HTMLForm Save Load");
  TiXmlNode* element = nullptr;
  if (save) {
    element = parent->LinkEndChild(new TiXmlElement(name));
  } else {
    element = parent->FirstChildElement(name);
    // A file without this element is no failure; the form keeps its present state.
    if (element == nullptr) return true;
  }
  // Both results are stored before they are combined, so a failure of the form does not skip the
  // page.
  const bool form = Form::SaveOrLoadState(save, unused, element);
  const bool page = page_->SaveOrLoadState(save, unused, element);
  return form && page;
}

void HTMLForm::SetScene(Scene* scene) { page_->SetScene(scene); }
