// The element models' text reader: damaged texts are refused with a reason, and good texts, in
// both bodies and both cell layouts, give the mesh VTK's own legacy reader gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDataWriter.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataWriter.h>
#include <vtkSmartPointer.h>

#include "atlas/LegacyPolyDataReader.h"
#include "atlasgen/ElementWriter.h"

namespace {

// The four lines every legacy text opens with: version, title, body format and dataset type.
// Version 3.0 implies the older cell layout, in which each cell is its point count followed by its
// point indices.
const std::string kHead = "# vtk DataFile Version 3.0\nmodel\nASCII\nDATASET POLYDATA\n";
const std::string kFourPoints = "POINTS 4 float\n0 0 0 1 0 0 0 1 0 0 0 1\n";
// The 16 is the number of values in the section, not of points: four triangles of one count and
// three indices each.
const std::string kTetra = kHead + kFourPoints + "POLYGONS 4 16\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

// The length is passed explicitly because a binary body can contain zero bytes, which would end a
// C string early. The returned smart pointer takes its reference before the reader is destroyed,
// so the mesh outlives it.
vtkSmartPointer<vtkPolyData> VtkRead(const std::string& text) {
  auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
  reader->ReadFromInputStringOn();
  reader->SetBinaryInputString(text.data(), static_cast<int>(text.size()));
  reader->Update();
  return reader->GetOutput();
}

// A missing cell array counts as an empty one, since the two readers may differ in that. Once the
// counts agree and are above 0, neither pointer is null, so the loop can use both.
void ExpectSameCells(vtkCellArray* ours, vtkCellArray* theirs, const char* kind) {
  const vtkIdType count = theirs != nullptr ? theirs->GetNumberOfCells() : 0;
  ASSERT_EQ(ours != nullptr ? ours->GetNumberOfCells() : 0, count) << kind;
  auto a = vtkSmartPointer<vtkIdList>::New(), b = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType cell = 0; cell < count; ++cell) {
    ours->GetCellAtId(cell, a);
    theirs->GetCellAtId(cell, b);
    ASSERT_EQ(a->GetNumberOfIds(), b->GetNumberOfIds()) << kind << " cell " << cell;
    for (vtkIdType i = 0; i < a->GetNumberOfIds(); ++i)
      EXPECT_EQ(a->GetId(i), b->GetId(i)) << kind << " cell " << cell;
  }
}

// Either both arrays exist or neither does. Values are compared exactly, without a tolerance, and
// the data type must match too, so points declared as double may not come back as float.
void ExpectSameTuples(vtkDataArray* ours, vtkDataArray* theirs, const char* what) {
  ASSERT_EQ(ours == nullptr, theirs == nullptr) << what;
  if (theirs == nullptr) return;
  ASSERT_EQ(ours->GetNumberOfTuples(), theirs->GetNumberOfTuples()) << what;
  ASSERT_EQ(ours->GetNumberOfComponents(), theirs->GetNumberOfComponents()) << what;
  EXPECT_EQ(ours->GetDataType(), theirs->GetDataType()) << what;
  for (vtkIdType t = 0; t < theirs->GetNumberOfTuples(); ++t)
    for (int c = 0; c < theirs->GetNumberOfComponents(); ++c)
      ASSERT_EQ(ours->GetComponent(t, c), theirs->GetComponent(t, c)) << what << " " << t << "," << c;
}

// Ours equals VTK's reading of the same text: points, the four cell kinds and point normals.
void ExpectReadAsVtkReads(const std::string& text, const std::string& label) {
  SCOPED_TRACE(label);
  auto ours = vtkSmartPointer<vtkPolyData>::New();
  std::string reason;
  ASSERT_TRUE(ReadLegacyPolyData(text.data(), text.size(), ours, reason)) << reason;
  vtkSmartPointer<vtkPolyData> theirs = VtkRead(text);
  // Guards the comparison itself: if VTK rejected the text, two empty meshes would otherwise agree
  // and the test would prove nothing.
  ASSERT_GT(theirs->GetNumberOfPoints(), 0);
  ExpectSameTuples(ours->GetPoints()->GetData(), theirs->GetPoints()->GetData(), "points");
  ExpectSameCells(ours->GetVerts(), theirs->GetVerts(), "vertices");
  ExpectSameCells(ours->GetLines(), theirs->GetLines(), "lines");
  ExpectSameCells(ours->GetPolys(), theirs->GetPolys(), "polygons");
  ExpectSameCells(ours->GetStrips(), theirs->GetStrips(), "strips");
  ExpectSameTuples(ours->GetPointData()->GetNormals(), theirs->GetPointData()->GetNormals(), "normals");
  if (theirs->GetPointData()->GetNormals() != nullptr) {
    EXPECT_STREQ(ours->GetPointData()->GetNormals()->GetName(), theirs->GetPointData()->GetNormals()->GetName());
  }
}

// Every kind of cell, normals, and arrays the reader must pass over (scalars, a field).
vtkSmartPointer<vtkPolyData> MixedMesh() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  // Steps of 0.1 have no exact binary form, so the ASCII round trip also compares how the two
  // readers round.
  for (int i = 0; i < 8; ++i) points->InsertNextPoint(i * 0.1, (i % 3) * 1.5, -i * 2.25);
  // Turns lists of point indices into a cell array, one cell for each inner list.
  auto cells = [](std::vector<std::vector<vtkIdType>> list) {
    auto array = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& cell : list) array->InsertNextCell(static_cast<vtkIdType>(cell.size()), cell.data());
    return array;
  };
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetVerts(cells({{7}}));
  mesh->SetLines(cells({{0, 5, 6}}));
  // A triangle and a quad together make the cell sizes uneven, so the start of a cell can't be
  // found by multiplying. In the older layout they take 4 + 5 = 9 values; in the newer one the
  // offsets are 0, 3, 7.
  mesh->SetPolys(cells({{0, 1, 2}, {2, 3, 4, 5}}));
  mesh->SetStrips(cells({{1, 2, 3, 4, 5}}));
  auto normals = vtkSmartPointer<vtkFloatArray>::New();
  normals->SetName("Normals");
  normals->SetNumberOfComponents(3);
  // The scalars and the two-component array are not compared afterwards. They are there because
  // the reader has to step over them by exactly the right length to find what follows.
  auto scalars = vtkSmartPointer<vtkFloatArray>::New();
  scalars->SetName("depth");
  auto extra = vtkSmartPointer<vtkFloatArray>::New();
  extra->SetName("extra");
  extra->SetNumberOfComponents(2);
  // One tuple for each of the 8 points, as point data requires.
  for (int i = 0; i < 8; ++i) {
    normals->InsertNextTuple3(0, 0.6, -0.8);
    scalars->InsertNextValue(i * 0.5f);
    extra->InsertNextTuple2(i, -i);
  }
  mesh->GetPointData()->SetNormals(normals);
  mesh->GetPointData()->SetScalars(scalars);
  mesh->GetPointData()->AddArray(extra);
  return mesh;
}

std::string VtkWrite(vtkPolyData* mesh, bool binary, int version) {
  auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
  writer->SetInputData(mesh);
  writer->WriteToOutputStringOn();
  writer->SetFileType(binary ? VTK_BINARY : VTK_ASCII);
  writer->SetFileVersion(version);
  writer->Write();
  return writer->GetOutputStdString();
}

TEST(LegacyPolyDataReader, GoodTextsGiveWhatVtksReaderGives) {
  ExpectReadAsVtkReads(kTetra, "tetrahedron");
  ExpectReadAsVtkReads(atlasgen::BoxModel(1, {0, 0, 0}, {2, 3, 4}).text, "generated box");
  ExpectReadAsVtkReads(atlasgen::SphereModel(2, {5, 6, 7}, 3, 9, 12).text, "generated sphere");
  // Case, '+' signs, CR line ends and numbers spread over lines as VTK's reader allows them.
  ExpectReadAsVtkReads("# vtk DataFile Version 2.0\r\nt\r\nascii\r\ndataset polydata\r\npoints 3 double\r\n"
                       "+1 2e0 3\r\n4 5 6 7\r\n8 9\r\ntriangle_strips 1 4\r\n3 0 1\r\n2\r\n",
                       "lower case, CR LF");
  // One mesh goes through all four combinations of body format and cell layout, so a difference in
  // one points to that path and not to the mesh.
  const vtkSmartPointer<vtkPolyData> mixed = MixedMesh();
  for (const bool binary : {false, true})
    for (const int version : {vtkDataWriter::VTK_LEGACY_READER_VERSION_4_2, vtkDataWriter::VTK_LEGACY_READER_VERSION_5_1})
      ExpectReadAsVtkReads(VtkWrite(mixed, binary, version),
                           std::string(binary ? "binary" : "ASCII") + " version " + std::to_string(version));
}

TEST(LegacyPolyDataReader, DamagedTextsAreRefusedWithAReason) {
  // text -> words the reason holds
  struct Case {
    // A std::string and not a character pointer, because the last case ends in twelve zero bytes
    // that have to count towards its size.
    std::string text;
    const char* reason;
  };
  // A good point section comes first, so the damage under test lies in the section after it and
  // indices 0 to 3 are valid.
  const std::string polygon_head = kHead + kFourPoints;
  // Bytes left are counted from just after the type or size word, line break included: "\n0 0 0\n"
  // is 7. Values are numbered from 0, so the last of 12 normals is value 11. In the case of size
  // 7, the first cell takes 3 1 3 3 and the second is the lone 0, a cell without points, which
  // makes 5. The largest 64-bit count is there because multiplying it by three coordinates would
  // overflow.
  const Case cases[] = {
      {"", "header"},
      {"# vtk DataFile\nt\nASCII\n", "header"},
      {"# vtk DataFile Version 3.0\nt\nUTF8\nDATASET POLYDATA\n", "format \"utf8\""},
      {"# vtk DataFile Version 3.0\nt\nASCII\nDATASET STRUCTURED_POINTS\n", "expected POLYDATA"},
      {kHead, "no POINTS"},
      {kHead + "POINTS 1000 float\n0 0 0\n", "POINTS declares 1000 entries, 7 bytes left"},
      {kHead + "POINTS 9223372036854775807 float\n0 0 0\n", "POINTS declares 9223372036854775807 entries"},
      {kHead + "POINTS -1 float\n", "negative count"},
      {kHead + "POINTS 1 float\n0 abc 0\n", "\"abc\" is not a number"},
      {kHead + "POINTS 1 float\n0 nan 0\n", "value 1 is not finite"},
      {kHead + "POINTS 1 int\n0 0 0\n", "expected float or double"},
      {kHead + "POINTS 1 float\n0 0 0\nPOINTS 1 float\n0 0 0\n", "a second POINTS"},
      {polygon_head + "POLYGONS 1 4\n3 0 1 4\n", "cell 0 uses point 4, the model has 4 points"},
      {polygon_head + "POLYGONS 1 4\n3 0 -1 2\n", "uses point -1"},
      {polygon_head + "POLYGONS 2 7\n3 1  03\n3 0 1 2\n", "size 7, the cells take 5"},
      {polygon_head + "POLYGONS 4 16\n3 1  03\n", "POLYGONS declares 16 values, 9 bytes left"},
      {polygon_head + "POLYGONS 2 8\n3 0 1 2\n3 0 1\n", "text ends where a number was expected"},
      {polygon_head + "POLYGONS 2 2\n1 0\n", "cell 1 starts after the 2 values"},
      {polygon_head + "POLYGONS 1 4\n9 0 1 2\n", "cell 0 declares 9 points, 3 values left"},
      {polygon_head + "POLYGONS 1 5\n3 0 1 2 3\n", "size 5, the cells take 4"},
      {polygon_head + "POLYGONS 5 4\n3 0 1 2\n", "5 cells cannot fit in 4 values"},
      {polygon_head + "POLYGONS 1 4000000000\n3 0 1 2\n", "declares 4000000000 entries"},
      {polygon_head + "POLYGONS 1 4\n3 0 1.5 2\n", "\"1.5\" is not an integer"},
      {polygon_head + "POINT_DATA 3\nNORMALS n float\n0 0 1 0 0 1 0 0 1\n", "POINT_DATA of 3 points, the model has 4"},
      {polygon_head + "POINT_DATA 4\nNORMALS n float\n0 0 1 0 0 1 0 0 1 0 0 inf\n", "value 11 is not finite"},
      {polygon_head + "POINT_DATA 4\nNORMALS n float\n0 0 1\n", "normals declares 12 values, 7 bytes left"},
      {polygon_head + "POINT_DATA 4\nNORMALS n float\n0 0 1 0 0 1 0 0 1 0 0\n", "text ends where a number"},
      {polygon_head + "POINT_DATA 4\nSCALARS s float\n1 2 3 4\n", "LOOKUP_TABLE"},
      {polygon_head + "WHATEVER 3\n", "unknown section \"whatever\""},
      {kHead + "POINT_DATA 0\nNORMALS n float\nPOINTS 1 float\n0 0 0\nVERTICES 1 2\n1 0\n",
       "NORMALS of 0 points, the model has 1"},
      {"# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\n" + kFourPoints +
           "POLYGONS 2 3\nOFFSETS vtktypeint64\n0 4\nCONNECTIVITY vtktypeint64\n0 1 2\n",
       "offsets do not run from 0 to the 3 ids"},
      {"# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\nPOINTS 2 float\n" + std::string(12, '\0'),
       "POINTS declares 6 values, 13 bytes left"},
  };
  for (const Case& c : cases) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    std::string reason;
    EXPECT_FALSE(ReadLegacyPolyData(c.text.data(), c.text.size(), mesh, reason)) << c.text;
    // Only part of the reason is looked for, so its wording around these words may change.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << "\nreason: " << reason;
    // The mesh must stay empty even when a good POINTS section came before the damage; a caller
    // never gets half a model.
    EXPECT_EQ(mesh->GetNumberOfPoints(), 0) << c.text;
  }
}

TEST(LegacyPolyDataReader, EveryCutOfAGoodBinaryTextIsRefusedOrReadWithinIt) {
  // A binary text cut short anywhere: refused, never read past its end (the sanitizer watches),
  // or, cut only in trailing arrays it passes over, read whole.
  const std::string text = VtkWrite(MixedMesh(), true, vtkDataWriter::VTK_LEGACY_READER_VERSION_4_2);
  // Runs from an empty text to one byte short of the whole; the full text is covered by the test
  // of good texts.
  for (size_t size = 0; size < text.size(); ++size) {
    // Copied into a buffer of exactly this size, so that reading one byte too far leaves the
    // allocation. Passing a shorter length over the full text would hide such a read from the
    // sanitizer.
    std::vector<char> cut(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    std::string reason;
    // Success is allowed, as the cut may fall in data the reader passes over. A refusal has to
    // come with a reason.
    if (!ReadLegacyPolyData(cut.data(), cut.size(), mesh, reason)) {
      EXPECT_FALSE(reason.empty()) << size;
    }
  }
}

}  // namespace
