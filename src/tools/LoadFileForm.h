// tools/LoadFileForm.h
// The file chooser "Select a File to Load": one sorted list, without duplicates, of the saved files
// of one extension that the company server reports and of those in the local save folder
// (tools/SaveFolder.h), narrowed by a filter text; a click on an entry hands the entry's name with
// the extension put back to the opener's completion and hides the form.
//
// The opener sets the request, empties the list, asks the server link for its file list with
// ReplyText() as the destination, asks for a fresh local listing and shows the form. Each update
// then, while shown: takes a waiting server reply (it replaces the list and the local files are
// listed again), lists the local files once, and applies the filter.
//
// Server reply: a decimal count, "\", then that many names each followed by "\" ("2\liver\lung\");
// names come without folder and extension. A reply whose count is not a number is ignored; the
// names end where the text ends, and a name that would not name one file of the save folder
// (SaveFileNameRefusal: empty, only dots, a "/", a colon...) is left out with a log line.
//
//   row 1  "Filter" (stretched)  "Reset"
//   row 2  "FileListBox" (fills the rest)  "Scrollbar" (16 wide)
//   row 3  "Cancel" at the right edge
//
// Made once by the document as "LoadFileForm", without a close box, resizable at all four edges;
// while shown it takes every mouse event. Owns its controls. GUI thread, except the reply text,
// which the server link's client threads write under ReplyLock() (the form reads it under it too).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Form.h"

class Button;
class ListBox;
class Slider;
class TextBox;

class LoadFileForm : public Form {
 public:
  // Called with the chosen file name, extension included.
  using Completion = std::function<void(const std::string& file_name)>;

  LoadFileForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height, bool hasCloseBox = false);
  ~LoadFileForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  bool Contains(const MouseEventArgs& event) override;  // every point while shown
  // "Reset" empties the filter; a click on an entry chooses it; "Cancel" hides the form.
  void OnChildActivated(Control* child) override;
  // The filter row, the list with its scroll bar filling the rest, "Cancel" below at the right.
  void Layout(int32_t marginX, int32_t marginY) override;
  // The server reply, the local listing and the filter (see above).
  void OnUpdate() override;

  // Set before the form is shown; the extension has its dot (".draw") and is compared exactly.
  void SetRequest(Completion completion, const std::string& extension);
  // The next update lists the local files (again).
  void RelistLocalFiles() { localListed_ = false; }
  // The destination of the server link's file-list reply; written and read under ReplyLock().
  std::string* ReplyText() { return &replyText_; }

  TextBox& FilterBox() { return *filter_; }
  Button& ResetButton() { return *reset_; }
  ListBox& FileListBox() { return *fileList_; }
  Slider& ScrollBar() { return *scrollBar_; }
  Button& CancelButton() { return *cancel_; }

 private:
  // Replaces the list by the names of a server reply; false (nothing changed) when its count is
  // not a number.
  bool ListServerNames(const std::string& reply);
  // Adds the save folder's files of the extension, then sorts the list.
  void ListLocalFiles();

  Completion completion_;
  std::string extension_;
  std::string replyText_;
  bool localListed_ = false;
  std::unique_ptr<TextBox> filter_;
  std::unique_ptr<Button> reset_;
  std::unique_ptr<ListBox> fileList_;
  std::unique_ptr<Slider> scrollBar_;
  std::unique_ptr<Button> cancel_;
};
