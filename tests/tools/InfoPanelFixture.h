// tools/InfoPanelFixture.h
// A document with a fake scene that has body area 3 open, the hierarchy table of area 3 under the
// base folder and names for its structures:
//   row  text           UID      level
//   0    Organs         5005100  0      (a group: no outlines of its own)
//   1    Liver          5005101  1
//   2    Kidneys        5005102  1      (a group)
//   3    Left kidney    5005103  2
//   4    Right kidney   5005104  2
//   5    Vessels        5005200  0      (a group)
//   6    Aorta          5005201  1
// Liver, the kidneys and the aorta get an outline each, so that only the groups pass changes on.
// Rows are 22 pixels high (the mono default font's 18 + 4).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "atlas/BezierObject.h"
#include "atlas/StructureNames.h"
#include "atlasgen/InfoTableWriter.h"
#include "tools/InfoControl.h"
#include "viewer/shell/DocumentFixture.h"

class InfoPanelFixture : public DocumentFixture {
 protected:
  static constexpr int32_t kArea = 3;
  static constexpr int kRow = ScopedMonoFonts::kLine + 4;

  InfoPanelFixture() {
    scene = &InstallScene();
    scene->Open(kArea);
    document->TumorModeDataOrientation = -1;  // no tumour chosen
    WriteTable(kArea, Records());
    for (const atlasgen::InfoTableRecord& record : Records()) {
      auto entry = std::make_unique<NameEntry>();
      entry->Uid = record.uid;
      entry->Name = record.text;
      StructureNames().byUid[record.uid] = entry.get();
      StructureNames().entries.push_back(std::move(entry));
    }
    for (int32_t uid : {5005101, 5005103, 5005104, 5005201}) {
      outlines.push_back(std::make_unique<BezierObject>());
      ObjectStateRegistry::GetOrCreate(uid)->Outlines.push_back(outlines.back().get());
    }
  }
  ~InfoPanelFixture() override {
    StructureNames() = StructureNameTable{};
  }

  static std::vector<atlasgen::InfoTableRecord> Records() {
    return {{0, 5005100, "Organs"},      {1, 5005101, "Liver"},        {1, 5005102, "Kidneys"},
            {2, 5005103, "Left kidney"}, {2, 5005104, "Right kidney"}, {0, 5005200, "Vessels"},
            {1, 5005201, "Aorta"}};
  }
  void WriteTable(int32_t area, const std::vector<atlasgen::InfoTableRecord>& records) const {
    atlasgen::WriteInfoTable(base / ("Viewer/Zodu/pallisform" + std::to_string(area) + ".tss"),
                             records);
  }

  // The tree below a row as text: "A(B C(D)) E".
  static std::string Shape(const InfoItem& row) {
    std::string shape;
    for (const auto& child : row.Rows()) {
      if (!shape.empty()) shape += " ";
      shape += child->Text();
      if (!child->Rows().empty()) shape += "(" + Shape(*child) + ")";
    }
    return shape;
  }
  // The texts of the rows the list shows now, top to bottom.
  static std::vector<std::string> ShownRows(const InfoItem& row) {
    std::vector<std::string> texts;
    if (row.Level() >= 0) texts.push_back(row.Text());
    if (row.Expanded())
      for (const auto& child : row.Rows())
        for (const std::string& text : ShownRows(*child)) texts.push_back(text);
    return texts;
  }
  // The first row with the text, depth first; none when there is no such row.
  static InfoItem* Find(InfoItem* row, const std::string& text) {
    if (row == nullptr || row->Text() == text) return row;
    for (const auto& child : row->Rows())
      if (InfoItem* found = Find(child.get(), text)) return found;
    return nullptr;
  }
  static ObjectState* State(int32_t uid) { return ObjectStateRegistry::GetOrCreate(uid); }
  static std::string Sides(int32_t uid) {
    const ObjectState* state = State(uid);
    return std::string(state->ShowLeft ? "L" : "-") + (state->ShowRight ? "R" : "-");
  }

  FakeScene* scene = nullptr;
  std::vector<std::unique_ptr<BezierObject>> outlines;
};
