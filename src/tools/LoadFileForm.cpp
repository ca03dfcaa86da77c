/*
 * Merges file names from a server reply and from the local save folder into one list and passes
 * the chosen one to a callback. OnUpdate drives it: it takes the reply text under the lock, lets
 * ListServerNames replace the list, then clears localListed_ so that ListLocalFiles adds the local
 * names again and sorts the result. The extension from SetRequest is used both in listing and in
 * building the chosen name, so the request must be set before the first listing.
 */
#include "tools/LoadFileForm.h"

#include <algorithm>

#include "core/FileList.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/FormChild.h"
#include "gui/ListBox.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "network/ServerInterface.h"
#include "tools/SaveFolder.h"

namespace {
constexpr int32_t kLoadFileMargin = 7;
constexpr int32_t kLoadFileScrollBarWidth = 16;
constexpr char kReplySeparator = '\\';

// Accepts plain digits only, so an empty text, "-1" and "+2" all fail.
bool IsDecimal(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

LoadFileForm::LoadFileForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                           int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  OwnChild(filter_, "Filter the files by this set of characters.", this, "Filter", 0, 0, 0, false,
           false, CaseMode::AsTyped);
  OwnChild(reset_, "Reset the filter.", this, "Reset", 0, 0, "Reset");
  OwnChild(cancel_, "Cancels loading a file.", this, "Cancel", 0, 0, "Cancel");
  // The list starts as tall as the form leaves it; its visible rows follow from that height.
  const int32_t listHeight =
      std::max(GetHeight() - kTitleBarHeight - 2 * kLoadFileMargin - filter_->GetHeight() -
                   cancel_->GetHeight() - 2 * Toolkit().DefaultSpacer->GetHeight(),
               0);
  OwnChild(fileList_, "Click on a file to load it.", this, "FileListBox", 0, 0, 0, listHeight);
  OwnChild(scrollBar_, "", this, "Scrollbar", 0, 0, kLoadFileScrollBarWidth, listHeight, false);
  scrollBar_->SetPosition(0.0f);
  fileList_->SetScrollBar(scrollBar_.get());
  for (Control* child :
       {static_cast<Control*>(filter_.get()), static_cast<Control*>(reset_.get()),
        static_cast<Control*>(fileList_.get()), static_cast<Control*>(scrollBar_.get()),
        static_cast<Control*>(cancel_.get())})
    AddChild(child);
  SetText("Select a File to Load");
  SetResizable(true, true, true, true);
  Layout(kLoadFileMargin, kLoadFileMargin);
}

LoadFileForm::~LoadFileForm() = default;

bool LoadFileForm::Contains(const MouseEventArgs&) { return !IsHidden(); }

void LoadFileForm::SetRequest(Completion completion, const std::string& extension) {
  completion_ = std::move(completion);
  extension_ = extension;
}

void LoadFileForm::OnChildActivated(Control* child) {
  if (child == reset_.get()) {
    filter_->SetText("");
  } else if (child == fileList_.get()) {
    const std::string label = fileList_->GetSelectedLabel();
    // A click below the last entry chooses nothing.
    if (label.empty()) return;
    // Entries carry no extension, so "liver" with ".draw" is handed over as "liver.draw". The form
    // hides after the callback returns, and also when no callback is set.
    if (completion_) completion_(label + extension_);
    Hide();
  } else if (child == cancel_.get()) {
    Hide();
  } else {
    Form::OnChildActivated(child);
  }
}

void LoadFileForm::Layout(int32_t marginX, int32_t marginY) {
  // The base layout runs first; the bounds set below then have the last word on these five
  // controls.
  Form::Layout(marginX, marginY);
  const int32_t spacing = Toolkit().DefaultSpacer->GetWidth();
  const int32_t contentTop = marginY + kTitleBarHeight;
  const int32_t contentWidth = GetWidth() - 2 * marginX;
  const int32_t contentBottom = GetHeight() - marginY;
  const int32_t resetWidth = reset_->GetWidth();
  filter_->SetBounds(contentTop, marginX, contentWidth - spacing - resetWidth,
                     filter_->GetHeight());
  reset_->SetBounds(contentTop, marginX + contentWidth - resetWidth, resetWidth,
                    reset_->GetHeight());
  const int32_t listTop =
      contentTop + std::max(filter_->GetHeight(), reset_->GetHeight()) + Toolkit().DefaultSpacer->GetHeight();
  const int32_t cancelTop = contentBottom - cancel_->GetHeight();
  const int32_t listHeight = cancelTop - Toolkit().DefaultSpacer->GetHeight() - listTop;
  // With a form 300 wide and margins of 7 the content is 286 wide: the list takes 270 and ends at
  // 277, exactly where the scroll bar starts.
  fileList_->SetBounds(listTop, marginX, contentWidth - kLoadFileScrollBarWidth, listHeight);
  scrollBar_->SetBounds(listTop, marginX + contentWidth - kLoadFileScrollBarWidth, kLoadFileScrollBarWidth,
                        listHeight);
  cancel_->SetBounds(cancelTop, marginX + contentWidth - cancel_->GetWidth(), cancel_->GetWidth(),
                     cancel_->GetHeight());
}

void LoadFileForm::OnUpdate() {
  std::string reply;
  {
    ScopedLock guard(ReplyLock());
    // Swapping empties the shared text, so a reply is handled once, and the lock is released
    // before the parsing and logging below.
    reply.swap(replyText_);
  }
  if (!reply.empty()) {
    if (!ListServerNames(reply)) Log("LoadFileForm: file list ignored, its count is not a number");
    // Replacing the list dropped the local names too, so they have to be added again in this same
    // update.
    localListed_ = false;
  }
  if (!localListed_) {
    // Keeps the folder from being scanned on every update; only a new reply or RelistLocalFiles
    // asks for another scan.
    localListed_ = true;
    ListLocalFiles();
  }
  // Applied on every update, which is how typing in the box and "Reset" reach the list.
  fileList_->SetFilter(filter_->GetText());
}

// Traced on "2\liver\lung\": the first separator is at 1, so the first name runs from 2 to the
// separator at 7, and the second from 8 to the one at 12. The loop ends at the count or at the end
// of the text, whichever comes first, and a last name without a closing separator is still taken.
bool LoadFileForm::ListServerNames(const std::string& reply) {
  std::string::size_type at = reply.find(kReplySeparator);
  // Tested before Clear, so a bad reply leaves the list as it was. A reply without a separator is
  // tested as a whole, so a bare "0" empties the list.
  if (!IsDecimal(reply.substr(0, at))) return false;
  fileList_->Clear();
  const int32_t count = ToInt(reply.substr(0, at));
  for (int32_t i = 0; i < count && at != std::string::npos && at + 1 < reply.size(); ++i) {
    const std::string::size_type start = at + 1;
    at = reply.find(kReplySeparator, start);
    const std::string name =
        reply.substr(start, at == std::string::npos ? std::string::npos : at - start);
    const std::string refusal = SaveFileNameRefusal(name, extension_);
    if (!refusal.empty()) {
      Log("LoadFileForm: file name \"" + name + "\" from the server refused: " + refusal);
      // A refused name still uses up one of the count.
      continue;
    }
    fileList_->AddUniqueItem(DropDownItem(name, name));
  }
  return true;
}

void LoadFileForm::ListLocalFiles() {
  FileList listing;
  listing.Scan(SaveFolderPath(), true, "");
  for (const FileListEntry& file : listing.files) {
    const std::string name = FileNameOf(file.path);
    // The length test drops a file named just ".draw", whose label would be empty and could not be
    // chosen, and keeps the subtraction below from wrapping around.
    if (name.size() <= extension_.size() || ExtensionOf(name) != extension_) continue;
    const std::string label = name.substr(0, name.size() - extension_.size());
    fileList_->AddUniqueItem(DropDownItem(label, label));
  }
  // Sorts the server's names as well, which ListServerNames adds in the order they arrive.
  fileList_->SortByLabel();
}
