// viewer/shell/ZorvaneForm.h
// The "Network" panel: whether a company-server link is up and what the updater does; a Shift
// click switches to the detail text (atlas file dates, servers, each link, the first link's
// requests, the lock counts) and back. In detail mode the Reset button shows too; Reset rebuilds
// the whole link (a new facade read afresh from Viewer.ini). The panel sizes itself to its text at
// every refresh and keeps inside the window: it moves left as it grows, back to its own place as
// it shrinks, and detail lines wider than the window wrap. Made once by the document
// (DocumentForms::zorvane), hidden; owns its labels and button. Reads the program-wide facade
// (TheServerInterface). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "network/ServerInterface.h"

class Button;
class Label;

class ZorvaneForm : public Form {
 public:
  // Without a close box; its texts start as "Status: NOT CONNECTED" and "".
  ZorvaneForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height, bool hasCloseBox);
  ~ZorvaneForm() override;

  void OnChildActivated(Control* child) override;    // the Reset button
  void OnUpdate() override;                          // the refresh
  void OnLeftClick(MouseEventArgs& event) override;  // Shift: the detail toggle

  // Replaces the program-wide facade with a fresh one and connects it.
  void Reset();
  // The options of the facade that Reset makes; by default the program's. Tests give their own.
  void SetResetOptions(std::function<ServerInterfaceOptions()> options) {
    resetOptions = std::move(options);
  }
  // Where the atlas files lie whose dates the detail text lists; default "Viewer/Zodu".
  void SetAtlasFolder(const std::string& folder) { atlasFolder = folder; }

  bool DetailMode() const { return detailMode; }
  Label* Status() const { return ZVStatus.get(); }
  Label* UpdaterStatus() const { return RunnerStatus.get(); }
  Button* ResetButton() const { return ButtonReset.get(); }

 private:
  void FitToContent();

  std::unique_ptr<Label> ZVStatus;
  std::unique_ptr<Label> RunnerStatus;
  std::unique_ptr<Label> CaptureStatus;  // never placed nor written; kept for its hidden flag
  std::unique_ptr<Button> ButtonReset;
  bool detailMode = false;
  int32_t ownLeft = 0;      // where the panel stands when the window leaves it room
  int32_t fittedLeft = -1;  // the left the last fit set
  std::function<ServerInterfaceOptions()> resetOptions;
  std::string atlasFolder = "Viewer/Zodu";
};
