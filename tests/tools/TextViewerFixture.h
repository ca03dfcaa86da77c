// The ground of the text viewer's tests: a document with a scene (DocumentFixture), the text
// viewer form made as start-up makes it and kept in the document's form record, names for two
// structures (1000 "Liver", 1001 "Aorta"), the document's scene actions with web links recorded
// instead of opened, and a description of the
// page's elements in order. Test thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureNames.h"
#include "gui/Label.h"
#include "gui/Spacer.h"
#include "tools/HTMLForm.h"
#include "tools/TextControl.h"
#include "viewer/shell/DocumentFixture.h"
#include "viewer/shell/ShellSceneActions.h"

class TextViewerFixture : public DocumentFixture {
 protected:
  TextViewerFixture() {
    InstallScene().SetActions(&actions_);
    Name(1000, "Liver");
    Name(1001, "Aorta");
    TheDocumentForms().html = form =
        new HTMLForm(document.get(), "HTMLForm", 100, 175, 350, 600, true);
    form->SetScene(document->SceneOrNull());
  }
  ~TextViewerFixture() override {
    document->SceneOrNull()->SetActions(nullptr);
    StructureNames() = StructureNameTable{};
  }

  static void Name(int32_t uid, const std::string& name) {
    auto entry = std::make_unique<NameEntry>();
    entry->Uid = uid;
    entry->Name = name;
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    state->NameEntry = entry.get();
    entry->Owner = state;
    StructureNames().byUid[uid] = entry.get();
    StructureNames().entries.push_back(std::move(entry));
  }
  TextControl& Page() { return form->Page(); }
  // A page handed over as text, then one update.
  void Show(const std::string& text) {
    form->ShowText(text, "");
    Page().Update();
  }
  // The page's elements in order, each as "<control name>" or "<control name>:<text>" for the
  // labels; shared spacers as "-".
  std::vector<std::string> Elements() {
    std::vector<std::string> described;
    for (const auto& item : Page().Content().Items()) {
      Control* element = item.first;
      if (IsSharedSpacer(element)) {
        described.push_back("-");
      } else if (auto* label = dynamic_cast<Label*>(element)) {
        described.push_back(label->Name() + ":" + label->Text());
      } else {
        described.push_back(element->Name());
      }
    }
    return described;
  }
  template <class Element>
  Element* Nth(std::size_t n) {
    std::size_t seen = 0;
    for (const auto& item : Page().Content().Items())
      if (auto* element = dynamic_cast<Element*>(item.first))
        if (seen++ == n) return element;
    return nullptr;
  }

  HTMLForm* form = nullptr;  // deleted with the document's forms
  std::vector<std::string> opened;

 private:
  // The document's actions, with the web links recorded in `opened`.
  struct LinkRecordingActions : ShellSceneActions {
    explicit LinkRecordingActions(std::vector<std::string>& links) : opened(links) {}
    void OpenWebLink(const std::string& link) override { opened.push_back(link); }
    std::vector<std::string>& opened;
  };
  LinkRecordingActions actions_{opened};
};
