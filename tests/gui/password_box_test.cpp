// Password boxes: masked, edited like a text box, but the secret never reaches the clipboard, the
// undo history or the XML state, and its bytes are gone once the box is destroyed.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "gui/KeyScript.h"
#include "gui/PasswordBox.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "platform/Clipboard.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace password_box_test {

namespace {

constexpr int kChar = ScopedMonoFonts::kFixedChar;  // the masked text is in the fixed font

// The box at (20, 10) in a form at (40, 30): its left edge at window x 60, its top at y 40.
struct Scene {
  explicit Scene(int width = 200) : box(&form, "Password", 10, 20, width) {
    root.AddChild(&form);
    form.AddChild(&box);
    box.TakeFocus();
    clipboard.SetContent("on the clipboard");
  }
  ScopedMonoFonts fonts;
  Control root{nullptr, "root", 0, 0, 800, 600};
  Control form{nullptr, "form", 30, 40, 400, 300};
  ScopedGuiState state{&root};
  platform::ScopedFakeClipboard clipboard;
  PasswordBox box;
  ScriptedInput input;
};

}  // namespace

TEST(PasswordBox, MasksTheTextInTheFixedFontAtTheDefaultFontsHeight) {
  Scene scene;
  PlayKeys(scene.input, scene.box, "s3cret Pa5s{BS}");
  EXPECT_EQ(scene.box.GetText(), "s3cret Pa5");
  EXPECT_EQ(scene.box.MaskedText(), "**********");
  EXPECT_EQ(scene.box.font, Toolkit().FixedFont);
  EXPECT_EQ(scene.box.GetHeight(), Toolkit().DefaultFont->LineHeight());
}

// script -> text, caret; the clipboard always keeps what it had
TEST(PasswordBox, EditsLikeATextBoxButNeverTouchesTheClipboard) {
  struct Case {
    const char* script;
    const char* text;
    int caret;
  } cases[] = {
      {"abcdef{^A}{^C}", "abcdef", 6},
      {"abcdef{^C}", "abcdef", 6},
      {"abcdef{@2,5}{^X}", "abf", 2},
      {"abcdef{Home}{Del}{End}{BS}", "bcde", 4},
      {"abcdef{C-Left}{^V}", "on the clipboardabcdef", 0},  // pasting into the box still works
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto scene = std::make_unique<Scene>();
    PlayKeys(scene->input, scene->box, c.script);
    EXPECT_EQ(scene->box.GetText(), c.text);
    EXPECT_EQ(scene->box.caret, c.caret);
    EXPECT_EQ(scene->clipboard.Content(), "on the clipboard");
  }
}

TEST(PasswordBox, KeepsNoUndoHistory) {
  Scene scene;
  PlayKeys(scene.input, scene.box, "first{^A}second");
  EXPECT_TRUE(scene.box.history.empty());
  PlayKeys(scene.input, scene.box, "{^Z}{^Z}");
  EXPECT_EQ(scene.box.GetText(), "second");
  scene.box.SetText("replaced");
  EXPECT_TRUE(scene.box.history.empty());
}

TEST(PasswordBox, NeitherSavesNorLoadsItsText) {
  Scene scene;
  scene.box.SetText("hunter2");
  TiXmlElement saved("Form");
  EXPECT_TRUE(scene.box.SaveOrLoadState(true, 0, &saved));
  EXPECT_EQ(saved.FirstChild(), nullptr);

  TiXmlElement loaded("Form");
  auto* element = new TiXmlElement("Password");
  element->SetAttribute("Text", "planted");
  loaded.LinkEndChild(element);
  EXPECT_TRUE(scene.box.SaveOrLoadState(false, 0, &loaded));
  EXPECT_EQ(scene.box.GetText(), "hunter2");
  TiXmlElement empty("Form");
  EXPECT_TRUE(scene.box.SaveOrLoadState(false, 0, &empty));
  EXPECT_EQ(scene.box.GetText(), "hunter2");
  EXPECT_FALSE(scene.box.SaveOrLoadState(true, 0, nullptr));
}

TEST(PasswordBox, ClicksHitTheMaskedText) {
  // Short text: it starts 4 pixels into the box.
  Scene scene;
  scene.box.SetText("abcdef");
  scene.box.DropFocus();
  scene.input.LeftClickAt(60 + 4 + 3 * kChar + 1, 45);
  EXPECT_EQ(Toolkit().KeyboardFocus, &scene.box);
  EXPECT_EQ(scene.box.caret, 3);
  EXPECT_EQ(scene.box.anchor, 3);

  // Twenty characters (140 pixels) in a box 50 wide: right-aligned, starting 95 pixels left of it.
  Scene narrow(50);
  narrow.box.SetText(std::string(20, 'x'));
  narrow.input.LeftClickAt(60 + 5, 45);
  EXPECT_EQ(narrow.box.caret, 14);  // 100 pixels into the masked text
}

TEST(PasswordBox, WipesTheSecretWhenDestroyed) {
  // A short secret lives inside the string object itself, so the box's storage can be searched
  // for it after the destructor ran.
  ScopedMonoFonts fonts;
  alignas(PasswordBox) unsigned char storage[sizeof(PasswordBox)];
  auto* box = new (storage) PasswordBox(nullptr, "Password", 0, 0, 100);
  box->SetText("hunter2");
  box->~PasswordBox();
  const std::string secret = "unter2";
  EXPECT_EQ(std::search(storage, storage + sizeof(storage), secret.begin(), secret.end()), storage + sizeof(storage));
}

}  // namespace password_box_test
