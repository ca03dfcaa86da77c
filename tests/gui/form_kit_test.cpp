// The form kit: children made with their tooltips into the form's members, rows laid out
// declaratively, and a destroyed form taking every hover, focus and capture reference with it.
// DefaultFont: 8 pixels a character, line 18.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/InputDispatch.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "support/ScopedGuiState.h"

namespace form_kit_test {

namespace {

// A form built the way the program's forms are: a row "Name: [box]", a spacer, a row of two
// buttons, and a panel whose own child is a grandchild of the form.
class KitForm : public Form {
 public:
  explicit KitForm(Control* parent) : Form(parent, "KitForm", 0, 0, 300, 200, true) {
    OwnChild(label_, "The name.", this, "NameLabel", 0, 0, 60, "Name: ", kLabelLeft);
    OwnChild(box_, "", this, "NameBox", 0, 0, 100, false, false, CaseMode::AsTyped);
    OwnChild(ok_, "Accepts.", this, "OkButton", 0, 0, "OK");
    OwnChild<Button>(cancel_, "Declines.", this, "CancelButton", 0, 0, "Cancel");
    OwnChild(panel_, "", this, "Panel", 0, 0, 40, 20);
    OwnChild(inner_, "Inside the panel.", panel_.get(), "Inner", 0, 0, 10, 10);
    panel_->AddChild(inner_.get());
    VerticalLayout* column = Content();
    FormRows::Append(column, {rows_.Row({label_.get(), box_.get()}), Toolkit().DefaultSpacer,
                              rows_.Row({ok_.get(), Toolkit().DefaultSpacer, cancel_.get()}), panel_.get()});
    column->AttachChildren();
    Layout(10, 10);
  }

  std::unique_ptr<Label> label_;
  std::unique_ptr<TextBox> box_;
  std::unique_ptr<Button> ok_;
  std::unique_ptr<Control> cancel_;  // a Button kept in a slot of a base type
  std::unique_ptr<Control> panel_;
  std::unique_ptr<Control> inner_;
  FormRows rows_;
};

std::vector<std::string> Names(const Control& parent) {
  std::vector<std::string> names;
  for (Control* child : parent.Children()) names.push_back(child->Name());
  return names;
}

}  // namespace

TEST(FormKit, ChildrenGetTheirTooltipsAndJoinTheFormInRowOrder) {
  ScopedMonoFonts font;
  Control root(nullptr, "Document", 0, 0, 800, 600);
  ScopedGuiState gui(&root);
  KitForm form(&root);

  EXPECT_EQ(Names(form), (std::vector<std::string>{"CloseBox", "NameLabel", "NameBox", "OkButton",
                                                   "CancelButton", "Panel"}));
  EXPECT_EQ(form.label_->Tooltip(), "The name.");
  EXPECT_EQ(form.box_->Tooltip(), "") << "an empty tooltip leaves the control's own";
  EXPECT_EQ(form.cancel_->Tooltip(), "Declines.");
  EXPECT_NE(dynamic_cast<Button*>(form.cancel_.get()), nullptr);
  EXPECT_EQ(form.inner_->GetParent(), form.panel_.get());

  // Content starts at (10 + 24, 10): the rows follow each other with the 4-pixel spacer between.
  EXPECT_EQ(form.label_->GetTop(), 34);
  EXPECT_EQ(form.label_->GetLeft(), 10);
  EXPECT_EQ(form.box_->GetLeft(), 70);
  EXPECT_EQ(form.ok_->GetTop(), 34 + 18 + 4);
  EXPECT_EQ(form.cancel_->GetLeft(), form.ok_->Right() + 4);
  EXPECT_EQ(form.panel_->GetTop(), form.ok_->Bottom());
}

TEST(FormKit, StretchedAndKeptOverrideTheDefaultPlacement) {
  Control wide(nullptr, "wide", 0, 0, 10, 10);
  FormRows rows;
  HorizontalLayout* nested = rows.Row({});
  AutoLayout* row = rows.Row({Stretched(&wide), Kept(nested), nested, &wide});
  ASSERT_EQ(row->Items().size(), 4u);
  EXPECT_EQ(row->Items()[0].second, LayoutPlacement::Stretch);
  EXPECT_EQ(row->Items()[1].second, LayoutPlacement::KeepSize);
  EXPECT_EQ(row->Items()[2].second, LayoutPlacement::Stretch);
  EXPECT_EQ(row->Items()[3].second, LayoutPlacement::KeepSize);
}

TEST(FormKit, ADestroyedFormLeavesNoHoverFocusOrCaptureOnItOrItsChildren) {
  // A child the form did not own (released, not deleted, with the form) stayed hovered, focused
  // or captured after the form was destroyed. Now nothing points at the form or at what was below
  // it.
  ScopedMonoFonts font;
  Control root(nullptr, "Document", 0, 0, 800, 600);
  ScopedGuiState gui(&root);
  struct Role {
    const char* name;
    void (*set)(Control*);
    Control* (*read)();
  };
  const Role roles[] = {
      {"hover", [](Control* c) { SetHoverControl(c); }, [] { return Toolkit().Hover; }},
      {"focus", [](Control* c) { SetKeyboardFocus(c); }, [] { return Toolkit().KeyboardFocus; }},
      {"capture", [](Control* c) { Toolkit().Input.capture = c; }, [] { return Toolkit().Input.capture; }},
  };
  struct Target {
    const char* name;
    Control* (*pick)(KitForm&, Control& loose);
  };
  const Target targets[] = {
      {"the form", [](KitForm& f, Control&) -> Control* { return &f; }},
      {"its close box", [](KitForm& f, Control&) -> Control* { return f.CloseBox(); }},
      {"a child in a row", [](KitForm& f, Control&) -> Control* { return f.box_.get(); }},
      {"a child kept in a base-type slot",
       [](KitForm& f, Control&) -> Control* { return f.cancel_.get(); }},
      {"a grandchild", [](KitForm& f, Control&) -> Control* { return f.inner_.get(); }},
      {"a child it does not own", [](KitForm&, Control& loose) -> Control* { return &loose; }},
  };
  for (const Role& role : roles) {
    for (const Target& target : targets) {
      Control loose(nullptr, "Loose", 0, 0, 10, 10);  // outlives the form
      auto form = std::make_unique<KitForm>(&root);
      form->AddChild(&loose);
      form->Show();
      role.set(target.pick(*form, loose));
      ASSERT_NE(role.read(), nullptr) << role.name << " on " << target.name;
      form.reset();
      EXPECT_EQ(role.read(), nullptr) << role.name << " on " << target.name;
      EXPECT_TRUE(root.Children().empty()) << role.name << " on " << target.name;
      EXPECT_EQ(loose.GetParent(), nullptr) << role.name << " on " << target.name;
    }
  }
}

}  // namespace form_kit_test
