/*
 * Turns the enciphered element file into meshes on the structure states, then prepares every state
 * that has models for drawing. LoadElements works in two passes: it first checks the bounds of all
 * records, then parses and attaches them, so a file with a bad record attaches nothing.
 * InitElements fills in tubes for states still without models, so it has to run after
 * LoadElements: BuildPathTubes skips a state that already has one. It then rewrites the registry's
 * model list and layer lists under the registry lock.
 */
#include "atlas/Element.h"

#include <algorithm>
#include <fstream>
#include <istream>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/AtlasServices.h"
#include "atlas/AvoidanceStructures.h"
#include "atlas/BezierObject.h"
#include "atlas/LayerBound.h"
#include "atlas/LegacyPolyDataReader.h"
#include "atlas/MemoryStream.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/PolyLineTube.h"
#include "atlas/ResamplePolyline.h"
#include "atlas/StructureColors.h"
#include "atlas/StructureLayers.h"
#include "core/AesCipher.h"
#include "core/CompressedBuffer.h"
#include "core/DataKeys.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ProgramOptions.h"
#include "core/ProgramSettings.h"
#include "core/StringHelpers.h"

namespace Element {
namespace {

// Applied twice, to the file as read and again to the deciphered bytes.
constexpr size_t kSmallestFile = 32;
constexpr float kPathTubeRadius = 0.25f;

// Set by LoadElements once all records fit their bounds. A refused file, or models being switched
// off, leaves the earlier value standing.
bool elementsPresent = false;

// The little-endian int32 at offset; the caller has checked that 4 bytes are there.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  const uint8_t* b = bytes.data() + offset;
  // The top byte is widened to unsigned before the shift, so it can fill the sign bit: FF FF FF FF
  // gives -1, which is how negative counts and lengths show up.
  return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Opens at the end so that tellg gives the size. A missing, empty or only partly readable file
// comes back as an empty vector, which the caller's size check then refuses.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// The deciphered, inflated records; empty (logged) when the file is refused.
bool DecodeElementFile(const std::string& path, std::vector<uint8_t>& records) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() < kSmallestFile) {
    Log(path + ": element file of " + UIntToString(static_cast<uint32_t>(bytes.size())) +
        " bytes, expected at least 32");
    return false;
  }
  const AesCipher cipher(ElementKeyText(), ElementChainingText(), 1);
  // Deciphers in place, so the length has to be checked again afterwards.
  if (!cipher.Ready() || !cipher.DecryptBuffer(bytes, bytes) || bytes.size() < kSmallestFile) {
    Log(path + ": element file could not be deciphered");
    return false;
  }
  MemoryStream block(bytes);
  std::istream in(&block);
  CompressedBuffer inflated = CompressedBuffer::Read(in);
  if (inflated.compressed_length < 0 || inflated.data.empty()) {
    Log(path + ": element file holds no readable compressed stream (wrong key or damaged file)");
    return false;
  }
  records = std::move(inflated.data);
  return true;
}

// The outline centres of each non-empty step of one path, in step order.
std::vector<std::vector<glm::dvec3>> StepCentres(
    const std::map<int32_t, std::vector<BezierObject*>>& steps) {
  std::vector<std::vector<glm::dvec3>> lists;
  for (const auto& [step, outlines] : steps) {
    std::vector<glm::dvec3> centres;
    for (const BezierObject* outline : outlines)
      if (outline != nullptr)
        centres.emplace_back(outline->Center[0], outline->Center[1], outline->Center[2]);
    // A step holding only null outlines adds no list. BuildPathTubes relies on this: it takes
    // element 0 of every list without checking.
    if (!centres.empty()) lists.push_back(std::move(centres));
  }
  return lists;
}

}  // namespace

std::shared_ptr<ComplexObject> ReadModel(const char* text, size_t length, std::string& refusal) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  if (!ReadLegacyPolyData(text, length, mesh, refusal)) return nullptr;
  auto model = std::make_shared<ComplexObject>();
  model->SetPolyData(mesh, false);
  return model;
}

bool ElementsPresent() { return elementsPresent; }

bool LoadElements(const std::string& path) {
  if (TheProgramOptions().IgnoreModels) return true;
  std::vector<uint8_t> records;
  if (!DecodeElementFile(path, records)) return false;
  // The size is tested first because Int32At reads 4 bytes unchecked.
  if (records.size() < 4 || Int32At(records, 0) < 0) {
    Log(path + ": element count missing or negative");
    return false;
  }
  const int32_t count = Int32At(records, 0);
  // Check every record against the bytes left before anything is attached.
  struct Record {
    int32_t index;
    int32_t uid;
    size_t offset;
    size_t length;
  };
  // Holds offsets into records, which therefore must stay unchanged until the second loop has
  // parsed the models.
  std::vector<Record> found;
  size_t offset = 4;
  for (int32_t i = 0; i < count; ++i) {
    // Cannot wrap, because offset never passes the end: each length is checked before it is added.
    // With 20 bytes and one record, offset 4 leaves 16; the header takes 8, so the model may have
    // at most 8.
    const size_t left = records.size() - offset;
    if (left < 8) {
      Log(path + ": element record " + IntToString(i) + " header needs 8 bytes, " +
          UIntToString(static_cast<uint32_t>(left)) + " left");
      return false;
    }
    const int32_t uid = Int32At(records, offset);
    const int32_t length = Int32At(records, offset + 4);
    offset += 8;
    // The sign is tested before the cast to size_t, and the length is compared with what is left
    // rather than added to offset, so a huge value cannot overflow. A length of 0 passes here and
    // is left to ReadModel.
    if (length < 0 || static_cast<size_t>(length) > left - 8) {
      Log(path + ": element record " + IntToString(i) + " (UID " + IntToString(uid) +
          ") declares " + IntToString(length) + " bytes, " +
          UIntToString(static_cast<uint32_t>(left - 8)) + " left");
      return false;
    }
    found.push_back({i, uid, offset, static_cast<size_t>(length)});
    offset += static_cast<size_t>(length);
  }
  // Counts records, not usable models: it stays true even if each model is refused below.
  elementsPresent = count != 0;
  AtlasServices& progress = TheAtlasServices();
  progress.BeginProgress(count + 2, "Aggregating Models...", "  Element::LoadElements");
  for (const Record& record : found) {
    progress.StepProgress();
    std::string refusal;
    std::shared_ptr<ComplexObject> model =
        ReadModel(reinterpret_cast<const char*>(records.data() + record.offset), record.length, refusal);
    // A damaged model is left out: the structure keeps its outlines rather than showing nothing.
    if (model == nullptr) {
      Log(path + ": element record " + IntToString(record.index) + " (UID " + IntToString(record.uid) +
          ") model refused: " + refusal);
      continue;
    }
    ObjectStateRegistry::GetOrCreate(record.uid)->AttachModel(model);
  }
  progress.StepProgress();
  progress.EndProgress();
  return true;
}

void BuildPathTubes(ObjectState* state, int64_t max_tubes_per_path) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  // Tested once, before the loop over paths, so the tubes of a first path do not stop those of the
  // next.
  if (state == nullptr || state->PathOutlines.empty() || !state->Models.empty()) return;
  for (const auto& [path, steps] : state->PathOutlines) {
    const std::vector<std::vector<glm::dvec3>> lists = StepCentres(steps);
    if (lists.empty()) continue;
    // One index per step, counted up like an odometer. Steps with 2 and 3 centres give (0,0),
    // (0,1), (0,2), (1,0), (1,1), (1,2): six tubes.
    std::vector<size_t> choice(lists.size(), 0);
    int64_t made = 0;
    while (true) {
      // Tested before a tube is made, so a path with exactly as many combinations as the cap ends
      // normally and logs nothing.
      if (made == max_tubes_per_path) {
        Log("Path tubes of UID " + IntToString(state->Uid) + " path " + IntToString(path) +
            " stop at the cap of " + Int64ToString(max_tubes_per_path));
        break;
      }
      std::vector<glm::dvec3> polyline;
      for (size_t i = 0; i < lists.size(); ++i) polyline.push_back(lists[i][choice[i]]);
      const std::vector<glm::dvec3> smooth = ResamplePolyline(polyline);
      // A tube needs at least two points. A combination that falls short still counts towards the
      // cap.
      if (smooth.size() > 1)
        state->Models.push_back(
            std::make_shared<PolyLineTube>(smooth, kPathTubeRadius, state->Color));
      ++made;
      // Next combination; the first step varies slowest.
      size_t i = lists.size();
      while (i > 0 && ++choice[i - 1] == lists[i - 1].size()) choice[--i] = 0;
      // Zero is reached only when every index has wrapped round, which means all combinations are
      // done.
      if (i == 0) break;
    }
  }
}

void InitElements() {
  LoadLayers();
  const std::vector<ObjectState*> states = ObjectStateRegistry::States();
  AtlasServices& progress = TheAtlasServices();
  progress.BeginProgress(static_cast<int32_t>(states.size() / 100) + 5, "Calculating Permutations",
                         "  Element::InitElements");
  for (size_t i = 0; i < states.size(); ++i) {
    // One step per hundred states: 250 states step at 0, 100 and 200.
    if (i % 100 == 0) progress.StepProgress();
    BuildPathTubes(states[i], settings::kMaxPathTubes.defaultInteger);
  }
  progress.StepProgress();
  progress.EndProgress();
  Log("Built Elements Success");

  // Taken only after the tube loop, since BuildPathTubes takes the same lock for each state. It is
  // then held to the end, while the shared lists are rebuilt.
  ScopedLock hold(ObjectStateRegistry::Lock());
  std::vector<ObjectState*>& models = ObjectStateRegistry::ModelStates();
  models.clear();
  for (ObjectState* state : states) {
    if (state->Models.empty()) continue;
    // The highest layer sizes the layer lists: a state above the bound stays out of them.
    if (state->Layer > kHighestLayer) {
      Log("UID " + IntToString(state->Uid) + ": layer " + IntToString(state->Layer) +
          " is above the highest layer " + IntToString(kHighestLayer) + "; its models are not drawn");
      continue;
    }
    models.push_back(state);
  }
  // Stable, so states of one layer keep the registry's order. It runs before layers are raised to
  // 1: layers 3, 0, 1 become 0, 1, 3 and then 1, 1, 3, still in order.
  std::stable_sort(models.begin(), models.end(),
                   [](const ObjectState* a, const ObjectState* b) { return a->Layer < b->Layer; });
  int32_t highest = 0;
  for (ObjectState* state : models) {
    // Keeps the layer usable as an index into the lists below, also when it was zero or negative.
    state->Layer = std::max(state->Layer, 1);
    highest = std::max(highest, state->Layer);
  }
  Log("RO Elements Success");
  Log("OWRO: " + UIntToString(static_cast<uint32_t>(models.size())));
  Log("OLL: " + UIntToString(static_cast<uint32_t>(states.size())));
  std::vector<std::vector<ObjectState*>>& layers = ObjectStateRegistry::LayerLists();
  // One list more than the highest layer, so that layer is itself a valid index; list 0 stays
  // empty. Without any models there is just that one empty list.
  layers.assign(static_cast<size_t>(highest) + 1, {});
  for (ObjectState* state : models) layers[static_cast<size_t>(state->Layer)].push_back(state);
  const StructureColorTable& colors = StructureColors();
  for (ObjectState* state : models) {
    Rgba color = {255, 255, 255, 255};
    // Membership here wins over an entry in the colour table; a structure in neither stays white.
    if (AvoidanceStructures().count(state->Uid) != 0) {
      color = {255, 255, 0, 255};
    } else if (auto entry = colors.byUid.find(state->Uid); entry != colors.byUid.end()) {
      color = entry->second.Color;
    }
    state->Color = state->DefaultColor = color;
  }
}

}  // namespace Element
