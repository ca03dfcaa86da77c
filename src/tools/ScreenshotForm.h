// tools/ScreenshotForm.h
// The screenshot form: a series folder (typed, or picked with "Browse..."), the choice of the
// slice series ("2D") or the rotation series ("3D"), and "Series", which deletes the earlier shots
// in the folder and takes the chosen series (tools/ScreenshotSeries.h). "Movie" only checks that a
// folder is given. Exactly one of the two toggles is on after the first update.
//
//   row 1  "Filename: " [folder box, 250 wide] "Browse..."
//   row 2  (at the right edge)  "2D" "3D" "Series" "Movie"
//
// Made once by the document as "ScreenShotForm", hidden; nothing in the program shows it. The
// document gives it the hook that draws a frame at once. Owns its controls and its folder request.
// GUI thread, except OnFolderChosen, which the picker's thread calls under the GUI-tree lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"
#include "tools/ScreenshotSeries.h"

class Button;
class FolderBrowseRequest;
class Label;
class TextBox;
class ToggleButton;

class ScreenshotForm : public Form {
 public:
  ScreenshotForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height, bool hasCloseBox);
  ~ScreenshotForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // "Series" and "Movie" with an empty folder box, or a relative folder that climbs out of the
  // base folder: the error message box only. "Browse..." starts
  // the picker unless it is open; a toggle switches the other one to its opposite; "Series" deletes
  // the earlier shots and takes the chosen series.
  void OnChildActivated(Control* child) override;
  // "2D" on when neither toggle is; "Browse..." disabled exactly while the picker is open.
  void OnUpdate() override;

  // The picked folder into the folder box; "Browse..." enabled again and the form in front. Called
  // on the picker's thread.
  void OnFolderChosen(const std::string& path);
  // The picker is open (from the click that opened it until its thread is done).
  bool Browsing() const { return browsing_->load(); }
  // Draws one frame at once for the series (the document's immediate frame). Without one, the shots
  // take the back buffer as it is.
  void SetRenderNow(RenderNowHook hook) { renderNow_ = std::move(hook); }

  // The folder box's text at start: the program's own screenshot folder under the base folder.
  static std::string DefaultFolder();

  TextBox& FolderBox() { return *folderBox_; }
  Button& BrowseButton() { return *browse_; }
  ToggleButton& SliceToggle() { return *toggle2D_; }
  ToggleButton& RotationToggle() { return *toggle3D_; }
  Button& SeriesButton() { return *series_; }
  Button& MovieButton() { return *movie_; }

 private:
  // Opens the picker on a detached thread (the request is made at the first use).
  void StartFolderBrowse();

  std::unique_ptr<Label> label_;
  std::unique_ptr<TextBox> folderBox_;
  std::unique_ptr<Button> browse_;
  std::unique_ptr<ToggleButton> toggle2D_;
  std::unique_ptr<ToggleButton> toggle3D_;
  std::unique_ptr<Button> series_;
  std::unique_ptr<Button> movie_;
  FormRows rows_;
  // Shared with the picker's thread, which may outlive the form's last use of them. The flag is
  // set by the click, before the thread starts, so that no second click can slip in before the
  // request marks itself busy.
  std::shared_ptr<FolderBrowseRequest> folderRequest_;
  std::shared_ptr<std::atomic<bool>> browsing_ = std::make_shared<std::atomic<bool>>(false);
  RenderNowHook renderNow_;
};
