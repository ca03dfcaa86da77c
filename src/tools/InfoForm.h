// tools/InfoForm.h
// The info panel: a form docked at the right edge of the window that holds the structure
// hierarchy of the current body area ("InfoList") or, in its second mode, the sorted list of the
// shown structures ("CurrentList"), with the buttons that mirror the sides, hide everything, open
// or close the tree level by level, and save or load the user's work as a ".info" work file
// (tools/InfoWorkFile.h) through file dialogs that run on workers.
//
// Buttons (top row, left to right): "Reverse" "ButtonClear" "ButtonReduce" "ButtonExpand"
// "SaveButton" "ButtonLoad"; below them the list with "VerticalScrollbar" at its right and
// "HorizontalScrollbar" under it, and the mode toggle "NormalButton" at the bottom left. Both
// lists share the two bars.
// Open level: 0 to 6; Reduce lowers and Expand raises it, and both apply it to both lists (a row
// is open when its level is below it).
//
// XML state: <InfoForm NormalMode="1|0"> the form's base state, "InfoList", the two bars'
// positions. One instance for the run, made by the document root. GUI thread, except SaveWorkFile
// and LoadWorkFile, which run on the dialogs' workers and take the GUI-tree lock for the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/FileDialogRequest.h"
#include "gui/FormRows.h"
#include "gui/MinimalForm.h"

class HorizontalLayout;
class InfoControl;
class PictureButton;
class PictureToggleButton;
class Slider;
class ToggleButton;

constexpr int32_t kDeepestOpenLevel = 6;

class InfoForm : public MinimalForm {
 public:
  // Makes the controls, hides "CurrentList", hands both lists the bars, sets body area 0 and lays
  // the form out.
  InfoForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
           int32_t height);
  ~InfoForm() override;

  // ---- Overrides, in slot order ---------------------------------------------------------------
  void OnChildActivated(Control* sender) override;
  // Buttons of running dialogs disabled, the caption, the Reverse toggle bound to the view
  // settings' left-right switch, the resizable edges; then the docking.
  void OnUpdate() override;
  // The docked layout, then the lists and bars placed under the button row.
  void Layout(int32_t marginX, int32_t marginY) override;
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // The hierarchy of area n (-1: none), closed to level 0; nothing with "--no-infoform".
  void SetBodyArea(int32_t n);
  // Shows or hides the structure and everything below it in the hierarchy; rebuilds the flat list.
  void SetSubtreeShown(int32_t uid, bool shown);
  // The dialogs' completions (worker threads); nothing without a scene.
  void SaveWorkFile(const std::string& path);
  void LoadWorkFile(const std::string& path);

  InfoControl* InfoList() const { return infoList.get(); }
  InfoControl* CurrentList() const { return currentList.get(); }
  Slider* VerticalBar() const { return verticalBar.get(); }
  Slider* HorizontalBar() const { return horizontalBar.get(); }
  int32_t OpenLevel() const { return openLevel; }
  bool NormalMode() const { return normalMode; }
  FileDialogRequest& SaveRequest() { return saveRequest; }
  FileDialogRequest& OpenRequest() { return openRequest; }

  // The caption's suffix: "Info - " + title, or "Info" while empty. The case flow sets it.
  std::string title;

 private:
  // Fits the lists, the bars and the mode toggle into the form below the button row.
  void PlaceLists();
  // Applies the open level to both lists.
  void ApplyOpenLevel();
  // The mode toggle has flipped normal mode: shows the list of the mode.
  void ShowModeList();

  FileDialogRequest saveRequest;
  FileDialogRequest openRequest;
  std::unique_ptr<InfoControl> infoList;
  std::unique_ptr<InfoControl> currentList;
  std::unique_ptr<ToggleButton> normalButton;
  std::unique_ptr<PictureToggleButton> reverse;
  std::unique_ptr<PictureButton> clear;
  std::unique_ptr<PictureButton> reduce;
  std::unique_ptr<PictureButton> expand;
  std::unique_ptr<PictureButton> save;
  std::unique_ptr<PictureButton> load;
  std::unique_ptr<Slider> verticalBar;
  std::unique_ptr<Slider> horizontalBar;
  HorizontalLayout* buttonRow = nullptr;  // one of rows
  FormRows rows;
  int32_t openLevel = 0;
  bool normalMode = true;

 public:
  // The tumour the hierarchy was last opened with: the hierarchy list's fields.
  int32_t& firstTumorStartUID;
  int32_t& firstTumorDataOrientation;
};
