/*
 * Loads one body area of the atlas and moves the view's cursor through its slices. Load reads the
 * layer colours and dimensions first, because the outlines are scaled and coloured with them as
 * they are built. LoadZoduFile then passes the file through DecodeOutlineFile, which descrambles
 * and inflates it, and ApplyOutlineStream, which checks the records and files the outlines into
 * SliceRecords by slice. SliceIndex mirrors those records and has to be rebuilt after they change.
 * Navigation shares Cursor[2] as the current depth, read through SliceNumberAt and set through
 * GoToSlice.
 */
#include "atlas/BodyArea.h"

#include <tinyxml.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <set>
#include <unordered_set>

#include "atlas/AtlasServices.h"
#include "atlas/AvoidanceStructures.h"
#include "atlas/BezierObject.h"
#include "atlas/DrawnElements.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/OutlineChanges.h"
#include "core/CompressedBuffer.h"
#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"

namespace {

// The smallest outline record: eight int32 fields, an empty name, kind, order and two counts.
constexpr uint32_t kSmallestRecord = 8 * 4 + 8 + 4 * 4;
// The progress display's text and tag while the outline file loads.
const char* const kLoadingStatus = "Loading Tarvello...";
const char* const kLoadingDetail = "  BodyArea::LoadZoduFile";
// File positions are 32-bit: an outline stream that inflates beyond this is refused.
constexpr uint64_t kLargestStream = 0x7fffffffu;

// Inflates a whole zlib stream to its real length (never cut at a guessed size). False, logged,
// when the stream is damaged, cut short or too long.
bool InflateWhole(const uint8_t* source, uint32_t length, std::vector<uint8_t>& out,
                  const std::string& path) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<uint8_t*>(source);
  stream.avail_in = length;
  // A first guess only, doubled whenever it fills up: 1000 input bytes start with 5000, then
  // 10000, then 20000.
  out.assign(std::max<std::size_t>(std::size_t{length} * 5, 4096), 0);
  int code = Z_OK;
  while (code == Z_OK) {
    if (stream.total_out == out.size()) {
      // Leaves the loop with code still Z_OK, which is not Z_STREAM_END, so a stream that is too
      // long ends in the failure path below.
      if (out.size() >= kLargestStream) break;
      out.resize(std::min<uint64_t>(out.size() * 2, kLargestStream));
    }
    // Set again in each round, because the resize may have moved the buffer.
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    code = inflate(&stream, Z_NO_FLUSH);
    if (code == Z_BUF_ERROR && stream.avail_in == 0)
      break;  // the input ends before the stream does
    // With input still left, this code only means that no progress was possible in the space
    // given. Setting it back to Z_OK lets the loop go round and enlarge the buffer.
    if (code == Z_BUF_ERROR) code = Z_OK;
  }
  out.resize(stream.total_out);
  inflateEnd(&stream);
  // Only the stream's own end marker counts as success; zlib has compared the checksum by then.
  if (code == Z_STREAM_END) return true;
  if (code != Z_OK && code != Z_BUF_ERROR) LogZlibError(code);
  Log(path + ": the compressed outline stream is damaged or cut short (" +
      Int64ToString(static_cast<int64_t>(out.size())) + " bytes inflated)");
  return false;
}

glm::dmat4 Placement(const double (&matrix)[16]) {
  glm::dmat4 m;
  // The array is stored column by column, as glm indexes it, so elements 12 to 14 become the
  // translation.
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) m[column][row] = matrix[column * 4 + row];
  return m;
}

}  // namespace

std::vector<Rgba> ReadColorsFile(const std::string& path) {
  std::vector<Rgba> colors;
  std::ifstream in(path);
  int count = 0;
  // A missing file, an unreadable count or a count below 1 gives no colours, and OutlineColor then
  // falls back to white.
  if (!(in >> count) || count <= 0) return colors;
  for (int i = 0; i < count; ++i) {
    int r = 0, g = 0, b = 0;
    // A short file keeps the colours read so far, so the list may hold fewer than count.
    if (!(in >> r >> g >> b)) break;
    colors.push_back(
        {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255});
  }
  return colors;
}

BodyArea::BodyArea() = default;

// CleanUp reports progress through TheAtlasServices, so services that are installed must still
// exist when an area is destroyed.
BodyArea::~BodyArea() { CleanUp(); }

void BodyArea::Load(int32_t number, std::shared_ptr<CurrentDrawSettings> settings) {
  settings_ = std::move(settings);
  Number = number;
  // Has to be filled before LoadZoduFile, since outlines take their layer colours while they are
  // being completed.
  LayerColors = ReadColorsFile("Viewer/colors" + IntToString(number) + ".cfg");
  const std::string base = BaseFolder();
  const std::string descriptions = base + "/Viewer/Scans/SliceThicknesses.xml";
  loadProblem_.clear();
  TiXmlDocument document;
  if (!LoadXmlFile(document, descriptions)) {
    RefuseLoad(descriptions + ": cannot be read (" + MakeString(document.ErrorDesc()) + ")");
    return;
  }
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* area =
      root != nullptr && std::string(root->Value()) == "SliceThicknesses"
          ? root->FirstChildElement("BodyArea")
          : nullptr;
  if (area == nullptr) {
    RefuseLoad(descriptions + ": no \"BodyArea\" element under a \"SliceThicknesses\" root");
    return;
  }
  const std::string wanted = IntToString(number);
  for (; area != nullptr; area = area->NextSiblingElement()) {
    const char* text = area->Attribute("Area");
    if (MakeString(text) != wanted) continue;
    // TinyXML leaves the variable untouched when the attribute is missing, so a field keeps its
    // earlier value.
    area->QueryDoubleAttribute("SliceThickness", &SliceThickness);
    area->QueryIntAttribute("SliceStart", &SliceStart);
    area->QueryIntAttribute("SliceEnd", &SliceEnd);
    area->QueryDoubleAttribute("ScaleX", &ScaleX);
    area->QueryDoubleAttribute("ScaleY", &ScaleY);
    area->QueryDoubleAttribute("ScaleZ", &ScaleZ);
    // Both ends belong to the range: slices 10 to 40 make 31.
    SliceTotal = SliceEnd - SliceStart + 1;
    Cursor[0] = ScaleX / 2;
    Cursor[1] = ScaleY / 2;
    Cursor[2] = ScaleZ / 2;
    LargestExtent = std::max({ScaleX, ScaleY, ScaleZ});
    // The length of the box's diagonal, which turns the three scales into a unit vector here and
    // sets the zoom below.
    const double length = ExtentLength();
    for (int i = 0; i < 3; ++i)
      ExtentDirection[i] = (i == 0 ? ScaleX : i == 1 ? ScaleY : ScaleZ) / length;
    // Rounded down: a height of 400 with slices of 3 gives 133. The test avoids dividing by a
    // thickness of 0.
    GridZ = SliceThickness != 0 ? static_cast<int32_t>(ScaleZ / SliceThickness) : 0;
    VoxelX = ScaleX / GridX;
    VoxelY = ScaleY / GridY;
    VoxelZ = SliceThickness;
    break;
  }
  LoadZoduFile(base + "/Viewer/Zodu/B" + IntToString(number) + ".zip");
  // Makes the diagonal fill three quarters of the window height: 1000 pixels and a diagonal of 500
  // give a zoom of 1.5.
  if (settings_) {
    settings_->Zoom2D =
        static_cast<float>(TheAtlasServices().WindowHeight() * 0.75 / ExtentLength());
    settings_->TranslateZ3D = static_cast<float>(ExtentLength());
  }
}

// Keeps the first problem, which is the cause, and ignores later ones. The constant false lets a
// failing function report and return in one statement.
bool BodyArea::RefuseLoad(const std::string& problem) {
  if (loadProblem_.empty()) loadProblem_ = problem;
  return false;
}

void BodyArea::RefuseOutlineFile(const std::string& source, const std::string& problem) {
  Log(problem);
  Log(source + ": refused; body area " + IntToString(Number) + " left empty");
  RefuseLoad(problem);
}

// Prefers the compressed file with \".tiny\" added to the path and falls back to the plain one.
// Both carry the header and are scrambled; they differ only in the inflate step. On success
// decoded is rewound to the outline count.
bool BodyArea::DecodeOutlineFile(const std::string& path, File& decoded, std::string& source) {
  const std::string compressed = path + ".tiny";
  const bool inflate = FileExists(compressed);
  source = inflate ? compressed : path;
  if (!FileExists(source))
    return Log("Failed to open file"), RefuseLoad(compressed + ": the outline file is missing");
  File file;
  const BufferResult loaded = file.Load(source);
  if (loaded == BufferResult::NoData)
    return Log("File size was 0"), RefuseLoad(source + ": the outline file is empty");
  if (loaded != BufferResult::Success)
    return Log("Failed to open file"), RefuseLoad(source + ": the outline file cannot be read");
  if (file.Size() < kStreamHeaderSize) {
    const std::string problem = source + ": " + UIntToString(file.Size()) +
                                " bytes, shorter than its 10-byte header";
    return Log(problem), RefuseLoad(problem);
  }
  Encryptor::Reset(file);
  // Must come before inflating, because the scrambling lies over the compressed bytes.
  file.DecryptRemaining();
  TheAtlasServices().StepProgress();
  const uint8_t* body = file.Data() + kStreamHeaderSize;
  const uint32_t length = file.Size() - kStreamHeaderSize;
  std::vector<uint8_t> inflated;
  if (inflate && !InflateWhole(body, length, inflated, source))
    return RefuseLoad(source + ": the compressed outline stream is damaged or cut short");
  const uint8_t* bytes = inflate ? inflated.data() : body;
  // The cast loses nothing, since InflateWhole stops growing at kLargestStream, which fits in 32
  // bits.
  const uint32_t size = inflate ? static_cast<uint32_t>(inflated.size()) : length;
  if (size > 0 && decoded.Put(bytes, size) != BufferResult::Success)
    return RefuseLoad(source + ": the outline stream of " + UIntToString(size) +
                      " bytes does not fit in memory");
  decoded.Rewind();
  return true;
}

void BodyArea::ApplyOutlineStream(File& decoded, const std::string& source) {
  int32_t count = 0;
  // A stream too short for the count is handled as a count of 0 and refused below.
  if (decoded.Get(4, &count) != BufferResult::Success) count = 0;
  Log(IntToString(count));
  if (count < 1) {
    RefuseLoad(source + ": outline count " + IntToString(count) + ", no outlines to show");
    return;
  }
  const uint32_t left = decoded.Size() - decoded.Position();
  // The smallest record is 32 + 8 + 16 = 56 bytes, so a count of 100 needs at least 5600. Testing
  // this first keeps a damaged count from sizing the record vector far beyond the file.
  if (static_cast<uint64_t>(count) * kSmallestRecord > left) {
    RefuseOutlineFile(source, source + ": outline count " + IntToString(count) +
                                  " needs at least " +
                                  Int64ToString(static_cast<int64_t>(count) * kSmallestRecord) +
                                  " bytes, " + UIntToString(left) + " left");
    return;
  }
  // The step count the progress bar fills: one pump per 512 outlines and three around them.
  AtlasServices& progress = TheAtlasServices();
  progress.BeginProgress(count / 512 + 3, kLoadingStatus, kLoadingDetail);
  Log("Loading BO: ");
  // Every record is read and checked before any is used, so a refused file adds nothing.
  std::vector<OutlineRecord> records(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string problem;
    if (!ReadOutlineRecord(decoded, records[i], problem)) {
      RefuseOutlineFile(source, source + ": outline record " + IntToString(i) + ": " + problem);
      return;
    }
  }
  // Holds a pointer to LayerColors, not a copy; it is used only within this call.
  OutlineGeometry geometry{ScaleX, ScaleY, ScaleZ, SliceThickness, SliceStart, &LayerColors};
  for (std::size_t i = 0; i < records.size(); ++i) {
    BezierObject* outline = MakeOutline();
    // Remembered here as well as in AllOutlines, so that CleanUp can tell this area's outlines
    // from those of another.
    readOutlines_.push_back(outline);
    outline->Complete(std::move(records[i]), geometry);
    // An outline with fewer than two points has no State and gets no place in a slice record, but
    // CleanUp still deletes it through readOutlines_.
    if (outline->State != nullptr) AddOutline(outline);
    if (i % 512 == 0) progress.StepProgress();
  }
}

void BodyArea::LoadZoduFile(const std::string& path) {
  // Comes first because OutlineColor asks for the avoidance set while the outlines are being
  // completed.
  LoadAvoidanceStructures();
  const std::string heading = "Get Data: Body Area " + IntToString(Number) + " Loading";
  LogBegin(heading);
  // Removes the previous content before anything is read, so a load that fails leaves the area
  // empty and not with its old outlines.
  CleanUp();
  loadProblem_.clear();
  AtlasServices& progress = TheAtlasServices();
  if (TheProgramOptions().NoBodyArea) {
    // Without outline data, blank records numbered from 1 still give the navigation slices to move
    // through.
    AddEmptySliceRecords(1);
  } else {
    progress.BeginProgress(1, kLoadingStatus, kLoadingDetail);
    File decoded;
    std::string source;
    if (DecodeOutlineFile(path, decoded, source)) ApplyOutlineStream(decoded, source);
    progress.StepProgress();
  }
  SortLayers();
  if (!TheProgramOptions().NoBodyArea) {
    progress.StepProgress();
    progress.EndProgress();
  }
  LogEnd(heading);
  // Done once here, after the load, because AddOutline does not update the index.
  RebuildSliceIndex();
}

void BodyArea::AddEmptySliceRecords(int32_t first) {
  // Existing records are left alone. Otherwise SliceTotal records are made: first 1 and a total of
  // 31 give slices 1 to 31.
  if (!SliceRecords.empty() || SliceTotal < 1) return;
  for (int32_t slice = first; slice < first + SliceTotal; ++slice)
    SliceRecords.push_back(std::make_unique<SliceRecord>(this, Number, slice));
  CountOutlineChange();
  RebuildSliceIndex();
}

// Relies on outlines arriving grouped by slice in rising order. A run with the same slice goes
// into the last record and a change of slice opens a new one; FirstSliceNumber and LastSliceNumber
// then read the front and back records as lowest and highest.
void BodyArea::AddOutline(BezierObject* outline) {
  if (lastOutline_ != nullptr && !SliceRecords.empty() && outline->Slice == lastOutline_->Slice) {
    SliceRecords.back()->AddOutline(outline);
  } else if (!SliceRecords.empty() && LastSliceNumber() == outline->Slice) {
    Log("WTF?!");
  } else {
    SliceRecords.push_back(std::make_unique<SliceRecord>(this, Number, outline->Slice));
    SliceRecords.back()->AddOutline(outline);
  }
  lastOutline_ = outline;
}

void BodyArea::SortLayers() {
  for (const auto& record : SliceRecords) record->SortLayers();
}

void BodyArea::CleanUp() {
  AtlasServices& progress = TheAtlasServices();
  progress.BeginProgress(4, "Cleaning Up...", "  BodyArea::CleanUp");
  progress.StepProgress();
  ClearDrawnAreas(*this);  // the elements point at their records' states
  SliceRecords.clear();
  CountOutlineChange();
  SliceIndex.clear();
  // AddOutline reads the slice through this pointer, so it must not outlive the outlines deleted
  // below.
  lastOutline_ = nullptr;
  progress.StepProgress();
  // Only the outlines this area read go (another area alive at the same time keeps its own), and
  // first out of the states that point into them.
  const std::unordered_set<BezierObject*> own(readOutlines_.begin(), readOutlines_.end());
  // A set, because many outlines share one state and it needs to be told only once.
  std::set<ObjectState*> states;
  for (BezierObject* outline : readOutlines_)
    if (outline->State != nullptr) states.insert(outline->State);
  for (ObjectState* state : states) state->ForgetOutlines(own);
  std::vector<BezierObject*>& all = AllOutlines();
  // Taken out of the shared list before the delete, so that the list holds no pointer to a deleted
  // outline.
  all.erase(
      std::remove_if(all.begin(), all.end(), [&](BezierObject* o) { return own.count(o) != 0; }),
      all.end());
  for (BezierObject* outline : readOutlines_) delete outline;
  readOutlines_.clear();
  progress.StepProgress();
  progress.EndProgress();
}

void BodyArea::RebuildSliceIndex() {
  SliceIndex.clear();
  const int32_t first = FirstSliceNumber(), last = LastSliceNumber();
  if (SliceRecords.empty()) return;
  for (std::size_t i = 0; i < SliceRecords.size(); ++i) {
    const int32_t s = SliceRecords[i]->SliceNumber;
    // emplace keeps the first entry, so when two records have the same number the earlier one is
    // found.
    if (s >= first && s <= last) SliceIndex.emplace(s, static_cast<int32_t>(i));
  }
}

// Clamped to the area's described range, so a record numbered below SliceStart does not extend it;
// -1 means there are no records.
int32_t BodyArea::FirstSliceNumber() {
  return SliceRecords.empty() ? -1 : std::max(SliceRecords.front()->SliceNumber, SliceStart);
}

int32_t BodyArea::LastSliceNumber() {
  return SliceRecords.empty() ? -1 : std::min(SliceRecords.back()->SliceNumber, SliceEnd);
}

// Exact lookup: a slice without a record gives -1, where NearestSliceIndex would give a neighbour.
int32_t BodyArea::SlicePosition(int32_t slice) {
  if (slice < SliceStart || (slice > SliceEnd && !SliceRecords.empty())) return -1;
  const auto found = SliceIndex.find(slice);
  return found != SliceIndex.end() ? found->second : -1;
}

// An exact match wins; otherwise the next record below is taken, even when the one above is
// closer. With records 10, 20 and 30, slice 27 gives 20, while 5 gives 10 and 35 gives 30. With no
// records it returns 0, which is no valid index, so callers test for that first.
int32_t BodyArea::NearestSliceIndex(int32_t slice) {
  const int32_t count = static_cast<int32_t>(SliceRecords.size());
  for (int32_t i = 0; i < count; ++i)
    if (SliceRecords[i]->SliceNumber == slice) return i;
  int32_t low = FirstSliceNumber(), high = LastSliceNumber(), below = 0,
          above = std::max(count - 1, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t s = SliceRecords[i]->SliceNumber;
    if (s < slice && s > low) low = s, below = i;
    if (s > slice && s < high) high = s, above = i;
  }
  return low < high ? below : above;
}

int32_t BodyArea::SliceNumberAt(double depth) {
  if (SliceRecords.empty()) return 0;
  // Undoes the placement to get back to the atlas's own depth. The cursor's x and y take part
  // because a tilted placement makes depth depend on them.
  const glm::dvec4 point =
      glm::inverse(Placement(PlacementMatrix)) * glm::dvec4(Cursor[0], Cursor[1], depth, 1);
  // The slice whose slab holds the depth: a point clicked anywhere in a slice reads as that slice,
  // and its middle (where GoToSlice puts the cursor) lies half a slab from either rounding edge.
  const int32_t n = static_cast<int32_t>(std::floor(point.z / SliceThickness)) + SliceStart;
  // The computed number may fall in a gap or outside the range, so the number of a record that
  // exists is returned.
  return SliceRecords[NearestSliceIndex(n)]->SliceNumber;
}

void BodyArea::GoToSlice(int32_t slice) { Cursor[2] = SliceDepth(slice); }

SliceRecord* BodyArea::CurrentSliceRecord() {
  if (SliceRecords.empty()) return nullptr;
  return SliceRecords[NearestSliceIndex(SliceNumberAt(Cursor[2]))].get();
}

int32_t BodyArea::SliceUp() {
  if (SliceRecords.empty()) return 0;
  const int32_t current = SliceNumberAt(Cursor[2]);
  if (current == LastSliceNumber()) return current;
  // Starts at the top and is lowered to the smallest record number above the current one, so gaps
  // are skipped: with slices 10, 12 and 15, going up from 10 leads to 12.
  int32_t target = LastSliceNumber();
  for (const auto& record : SliceRecords)
    if (record->SliceNumber > current && record->SliceNumber < target) target = record->SliceNumber;
  GoToSlice(target);
  return target;
}

int32_t BodyArea::SliceDown() {
  if (SliceRecords.empty()) return 0;
  const int32_t current = SliceNumberAt(Cursor[2]);
  if (current == FirstSliceNumber()) return current;
  // The mirror of SliceUp: starts at the bottom and is raised to the largest number below the
  // current one.
  int32_t target = FirstSliceNumber();
  for (const auto& record : SliceRecords)
    if (record->SliceNumber < current && record->SliceNumber > target) target = record->SliceNumber;
  GoToSlice(target);
  return target;
}

void BodyArea::FindSlice(int32_t uid) {
  const SliceRecord* found = nullptr;
  for (const auto& record : SliceRecords)
    if (record->HasStructure(uid)) found = record.get();
  if (found != nullptr) GoToSlice(found->SliceNumber);
}

void BodyArea::ResetView() {
  CurrentDrawSettings* settings = settings_.get();
  // Goes first, so that the values computed from the area's size below are the ones that remain.
  if (settings) CurrentDrawSettings::SetDefaults(*settings);
  // The middle number need not have a record: this only sets the depth, and SliceNumberAt later
  // settles on an existing slice.
  GoToSlice((LastSliceNumber() + FirstSliceNumber()) / 2);
  if (!settings) return;
  const double length = ExtentLength();
  settings->Zoom2D = static_cast<float>(TheAtlasServices().WindowHeight() * 0.75 / length);
  settings->TranslateZ3D = static_cast<float>(length);
  // The distance limits follow the diagonal: a length of 600 starts at 600 and may range from 200
  // to 1600.
  settings->TranslateZ3DMin = static_cast<float>(length / 3);
  settings->TranslateZ3DMax = 8 * settings->TranslateZ3DMin;
}

double BodyArea::ExtentLength() const {
  return std::sqrt(ScaleX * ScaleX + ScaleY * ScaleY + ScaleZ * ScaleZ);
}
