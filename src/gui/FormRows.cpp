/*
 * Turns lists of items into nested layouts for a form. Row, Column, Equal, Stretch and Align each
 * create a layout, hand it to Keep, which stores it in layouts_, and return a plain pointer that
 * can serve as an item of another layout. Those pointers are valid only while this FormRows lives.
 */
#include "gui/FormRows.h"

#include <utility>

#include "gui/AlignLayout.h"
#include "gui/EqualSizedLayout.h"
#include "gui/HorizontalLayout.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

template <class Layout>
Layout* FormRows::Keep(std::unique_ptr<Layout> layout) {
  // Taken before the move, which empties `layout`. Growth of layouts_ moves the unique_ptrs, not
  // the layouts, so pointers returned earlier stay valid.
  Layout* kept = layout.get();
  layouts_.push_back(std::move(layout));
  return kept;
}

HorizontalLayout* FormRows::Row(const std::vector<RowItem>& items) {
  HorizontalLayout* row = Keep(std::make_unique<HorizontalLayout>());
  Append(row, items);
  return row;
}

VerticalLayout* FormRows::Column(const std::vector<RowItem>& items) {
  VerticalLayout* column = Keep(std::make_unique<VerticalLayout>());
  Append(column, items);
  return column;
}

EqualSizedLayout* FormRows::Equal(int32_t flags, const std::vector<RowItem>& items) {
  EqualSizedLayout* shares = Keep(std::make_unique<EqualSizedLayout>(flags));
  Append(shares, items);
  return shares;
}

StretchLayout* FormRows::Stretch(int32_t flags, Control* item, LayoutPlacement placement) {
  return Keep(std::make_unique<StretchLayout>(flags, item, placement));
}

AlignLayout* FormRows::Align(int32_t flags, Control* item, LayoutPlacement placement) {
  AlignLayout* cell = Keep(std::make_unique<AlignLayout>(flags, item));
  if (placement == LayoutPlacement::KeepSize) cell->Add(item);  // replaces the stretched item
  return cell;
}

void FormRows::Append(AutoLayout* layout, const std::vector<RowItem>& items) {
  for (const RowItem& entry : items) {
    if (entry.placement == LayoutPlacement::Stretch)
      layout->AddStretched(entry.item);
    else
      layout->Add(entry.item);
  }
}
