#include "atlasviews/Scene.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <new>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "atlas/ColorElement.h"
#include "atlas/DrawnElements.h"
#include "atlas/Element.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SavedSceneState.h"
#include "atlas/StructureColors.h"
#include "atlasviews/AtlasAlignmentFile.h"
#include "atlasviews/BodyArea3DView.h"
#include "atlasviews/BodyAreaPicking.h"
#include "atlasviews/BodyAreaSliceViews.h"
#include "atlasviews/BodyAreaUpdate.h"
#include "atlasviews/KeyViewPicking.h"
#include "atlasviews/Scene3DViewHolder.h"
#include "atlasviews/SegmentManager.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "core/VolumeLimits.h"
#include "core/XmlFile.h"
#include "gui/MessageBoxForm.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "volume/BMPSet.h"
#include "volume/SeriesSet.h"
#include "volume/Shader.h"
#include "volume/VolumeTexture.h"

namespace {

void SaveSliceState(BodyArea& area, TiXmlElement* dazo) {
  auto* element = new TiXmlElement("BodyArea");
  element->SetAttribute("SliceNumber", area.SliceNumberAt(area.Cursor[2]));
  dazo->LinkEndChild(element);
}

}  // namespace

Scene::Scene() : Control(nullptr) {
  static const bool colors_loaded = (LoadStructureColors(), true);
  (void)colors_loaded;
  // The scene's answers to the key views and its model search for the drawn areas.
  InstallKeyViewHandlers(*this);
  SetCrossedStructureFinder(FindCrossedStructures);
}

Scene::~Scene() {
  // The key views' handlers answer for this scene: none may outlive it.
  ClearKeyViewHandlers(*this);
  delete bodyArea;
  lock_.Destroy();
}

int32_t Scene::CurrentBodyAreaNumber() const {
  return bodyArea != nullptr ? bodyArea->Number : -1;
}

void Scene::SaveUnsavedAlignment() {
  if (bodyArea != nullptr) ::SaveUnsavedAlignment(*bodyArea, GetVolumeTexture());
}

void Scene::LoadBodyArea(int32_t number) {
  SaveUnsavedAlignment();
  if (bodyArea == nullptr) bodyArea = new BodyArea;
  drawSettings = std::make_shared<CurrentDrawSettings>();
  CurrentDrawSettings::SetDefaults(*drawSettings);
  camera = std::make_shared<::Camera>();
  camera->settings = drawSettings;
  ObjectStateRegistry::ClearGeometry();
  Log("Loading Body Area");
  bodyArea->Load(number, drawSettings);
  // Without this the user sees only a black view at slice 0; the reason would be in the log alone.
  if (!bodyArea->LoadProblem().empty()) {
    ShowMessageBox("The atlas of body area " + IntToString(number) + " could not be loaded.\n" +
                       bodyArea->LoadProblem(),
                   "Body Area");
    // The scan is still shown, on the area's own slices, without the atlas over it.
    bodyArea->AddEmptySliceRecords(bodyArea->SliceStart);
  }
  Log("Loading Volume");
  if (!TheProgramOptions().NoBodyAreaTexture) {
    const std::string folder = BaseFolder() + "/Viewer/Scans/";
    const std::string text = IntToString(number);
    try {
      if (!LoadSeriesScan(folder, text)) LoadTemplateScan(folder, text);
    } catch (const std::bad_alloc&) {
      // Memory that ran out where the load did not expect it: the atlas is shown without a scan.
      Log(std::string("No volume: ") + kVolumeDoesNotFit);
      ShowMessageBox(std::string("Unable to load selected volume: ") + kVolumeDoesNotFit + ".",
                     "Error");
    }
  }
  Log("Loading Special Elements");
  if (!Element::LoadElements(BaseFolder() + "/Viewer/Zodu/Z" + IntToString(number) + ".zip.tiny"))
    Log("Unable to load RenderObjects");
  Log("Loading Typical Elements");
  Element::InitElements();
  // The alignment is reset before the update, which loads the scan's stored alignment over it:
  // resetting after would hide the stored one and the next key-view release would overwrite it.
  std::fill(std::begin(bodyArea->AlignTranslate), std::end(bodyArea->AlignTranslate), 0.0);
  std::fill(std::begin(bodyArea->AlignRotate), std::end(bodyArea->AlignRotate), 0.0);
  std::fill(std::begin(bodyArea->AlignScale), std::end(bodyArea->AlignScale), 1.0);
  if (const std::shared_ptr<VolumeTexture> volume = GetVolumeTexture()) volume->ResetTransform();
  // The new settings start at the default zoom: the slice is fitted into the room the views
  // already have, which the docked forms may not change again (a case that comes back).
  if (room_) LayOutViews(*room_);
  OnUpdate();
  const WindowState& window = Toolkit().Window;
  const float aspect = window.Height > 0
                           ? static_cast<float>(window.Width) / static_cast<float>(window.Height)
                           : 1.0f;
  camera->SetPerspective(60, aspect, 0.25, 4096);
  const double largest = std::max({bodyArea->ScaleX, bodyArea->ScaleY, bodyArea->ScaleZ});
  camera->acceleration = glm::dvec3(static_cast<double>(0.4f) * largest);
  camera->maximum_speed = glm::dvec3(static_cast<double>(0.2f) * largest);
}

void Scene::ChangeBodyArea(int32_t number) {
  if (number == CurrentBodyAreaNumber()) return;
  if (bodyArea != nullptr) {
    SaveUnsavedAlignment();
    bodyArea->ResetView();
    delete bodyArea;
    bodyArea = nullptr;
    views_.DropArea();
  }
  {
    ScopedLock hold(lock_);
    volume_.reset();
  }
  if (number > 0) LoadBodyArea(number);
  ObjectStateRegistry::ClearHighlight(true, Actions());
  ObjectStateRegistry::HideAll();
}

bool Scene::LoadSeriesScan(const std::string& folder, const std::string& number) {
  auto scan = std::make_shared<SeriesSet>();
  if (!scan->Load(folder, number)) return false;
  AdoptScan(scan);
  return true;
}

bool Scene::LoadTemplateScan(const std::string& folder, const std::string& number) {
  auto scan = std::make_shared<BMPSet>();
  if (!scan->Load(folder, number)) return false;
  AdoptScan(scan);
  return true;
}

void Scene::AdoptScan(const std::shared_ptr<BasicVolumeTexture>& scan) {
  // Automatic registration reads the scan's voxels after the upload: keep a CPU copy for it.
  scan->keep_voxels = TheProgramOptions().AutoRegister;
  if (const std::shared_ptr<VolumeTexture> current = GetVolumeTexture()) {
    current->ClearVolumes(false);
    current->AddVolume(scan);
    return;
  }
  const std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
  set->AddVolume(scan);
  SetPendingVolume(set);
}

void Scene::SetPendingVolume(std::shared_ptr<VolumeTexture> volume) {
  ScopedLock hold(lock_);
  pending_ = std::move(volume);
}

std::shared_ptr<VolumeTexture> Scene::GetVolumeTexture() {
  ScopedLock hold(lock_);
  return volume_;
}

std::shared_ptr<SegmentManager> Scene::GetSegmentManager() {
  ScopedLock hold(lock_);
  if (!segments_) segments_ = std::make_shared<SegmentManager>();
  return segments_;
}

void Scene::ToScene(MouseEventArgs& event) const {
  if (!drawSettings || bodyArea == nullptr) return;
  const glm::dvec4 scene = sceneTransform_ * glm::dvec4(event.x, event.y, 0, 1);
  event.x = scene.x;
  event.y = scene.y;
}

void Scene::LayOutViews(const ViewRect& room) {
  room_ = room;
  laidOut_ = ShownMainViews();
  if (bodyArea == nullptr || !drawSettings) return;
  const ViewRect slice = ViewRects().slice;
  if (!slice.Empty())
    bodyArea->Fit2DView(*drawSettings, slice.left, slice.top, slice.Right(), slice.Bottom());
}

ShownViews Scene::ShownMainViews() const {
  if (!drawSettings) return {};
  return {drawSettings->Enabled2D, drawSettings->Enabled3D && !Scene3DViewHeld()};
}

SceneViewRects Scene::ViewRects() const {
  const WindowState& window = Toolkit().Window;
  const ViewRect room = room_.value_or(ViewRect{0, 0, window.Width, window.Height});
  const double width = bodyArea != nullptr ? bodyArea->ScaleX : 0;
  const double height = bodyArea != nullptr ? bodyArea->ScaleY : 0;
  return LayOutSceneViews(window.Width, window.Height, room, ShownMainViews(), width, height);
}

void Scene::RebuildSceneTransform() {
  // The axial view draws with its pan, then its view and rotation matrices: all three undone.
  const glm::dmat4 pan = glm::translate(
      glm::dmat4(1.0), glm::dvec3(drawSettings->TranslateX2D, drawSettings->TranslateY2D, 0));
  sceneTransform_ = glm::inverse(pan * bodyArea->View2D * bodyArea->Rotation2D);
}

void Scene::MakePendingVolumeCurrent() {
  ScopedLock hold(lock_);
  if (!pending_) return;
  volume_ = std::move(pending_);
  pending_.reset();
  volume_->SetRendererFactory(Actions().RendererFactory(*this));
  SetVolumeChangeCount(0);
  SetVolumeChangeCount(VolumeChangeCount() + 1);
}

void Scene::OnUpdate() {
  const std::shared_ptr<VolumeTexture> shown = GetVolumeTexture();
  MakePendingVolumeCurrent();
  // The swap restarts the change count, which may then equal the value seen before it: a new
  // current set always loads its alignment.
  if (VolumeChangeCount() != seenVolumeChange_ || GetVolumeTexture() != shown) {
    seenVolumeChange_ = VolumeChangeCount();
    if (bodyArea != nullptr) LoadAlignment(*bodyArea, GetVolumeTexture());
  }
  // A main view switched on or off: the slice moves aside for the 3D view or takes its room.
  if (room_ && ShownMainViews() != laidOut_) LayOutViews(*room_);
  if (drawSettings && bodyArea != nullptr) {
    const glm::dvec3 extent(bodyArea->ScaleX, bodyArea->ScaleY, bodyArea->ScaleZ);
    drawSettings->TranslateZ3DMin = static_cast<float>(glm::length(extent) / 3);
    drawSettings->TranslateZ3DMax = drawSettings->TranslateZ3DMin * 8;
  }
  FrameTime = static_cast<float>(frameTimer_.Tick(MonotonicSeconds()));
  if (camera)
    camera->Advance(FrameTime, keyboard_.Read(Toolkit().Window.KeyState, camera->velocity));
  // Shaders blend the outlines by their own opacity uniforms; only the fixed pipeline needs the
  // 3D opacity in the colour.
  if (drawSettings)
    views_.outlineAlpha =
        ShadersEnabled() ? 255 : static_cast<uint8_t>(drawSettings->Opacity3DBezier * 255);
  if (bodyArea != nullptr) {
    const WindowState& window = Toolkit().Window;
    UpdateBodyAreaFrame(
        *bodyArea, views_, drawSettings.get(), platform::MonotonicMilliseconds(),
        window.IsKeyDown(platform::vk::kLButton) || window.IsKeyDown(platform::vk::kRButton));
    if (drawSettings) RebuildSceneTransform();  // with this frame's view matrices
  }
  if (const std::shared_ptr<VolumeTexture> volume = GetVolumeTexture()) volume->Update();
}

void Scene::OnDraw() {
  glLoadIdentity();
  if (bodyArea == nullptr || !drawSettings) return;
  DrawBodyArea(*this, *bodyArea);
  const ViewRect model = ViewRects().model3D;
  if (!model.Empty()) Draw3DView(*this, *bodyArea, model.left, model.top, model.width, model.height);
}

namespace {
// slot          always          with the 2D view      with the 3D view
// move          -               OnAxialMouseMove      OnModelHover
// left click    -               OnAxialLeftClick      OnModelLeftClick
// right click   -               OnAxialRightClick     OnModelRightClick
// left drag     OnAxialLeftDrag -                     -
// right drag    OnAxialRightDrag -                    OnRotateDrag
// wheel         OnAxialMouseWheel -                   -
// The event is mapped into the scene first; the 2D handler runs before the 3D one (which picks at
// the pointer itself), and each leaves an event that is already handled alone. A view's handler
// runs only for a point in that view's part of the window: a click in the 3D view is no click on
// the slice, nor one on the slice a pick in 3D. Every handler is handed the scene, whose actions it
// reaches through. (A drag keeps its views wherever the pointer goes.)
using Handler = void (*)(Scene&, BodyArea&, MouseEventArgs&);
bool Inside(const ViewRect& rect, double x, double y) {
  return x >= rect.left && x < rect.Right() && y >= rect.top && y < rect.Bottom();
}
void ToViews(Scene& dazo, MouseEventArgs& event, Handler always, Handler axial, Handler model,
             bool by_place = true) {
  BodyArea* area = dazo.CurrentBodyArea();
  const std::shared_ptr<CurrentDrawSettings> settings = dazo.Settings();
  if (area == nullptr || !settings) return;
  const SceneViewRects rects = dazo.ViewRects();
  const double x = event.x, y = event.y;
  dazo.ToScene(event);
  if (always != nullptr) always(dazo, *area, event);
  if (axial != nullptr && settings->Enabled2D && (!by_place || Inside(rects.slice, x, y)))
    axial(dazo, *area, event);
  if (model != nullptr && settings->Enabled3D && (!by_place || Inside(rects.model3D, x, y)))
    model(dazo, *area, event);
}
}  // namespace

void Scene::OnMouseMove(MouseEventArgs& event) {
  ToViews(*this, event, nullptr, &OnAxialMouseMove, &OnModelHover);
}
void Scene::OnLeftClick(MouseEventArgs& event) {
  ToViews(*this, event, nullptr, &OnAxialLeftClick, &OnModelLeftClick);
}
void Scene::OnRightClick(MouseEventArgs& event) {
  ToViews(*this, event, nullptr, &OnAxialRightClick, &OnModelRightClick);
}
void Scene::OnLeftDrag(MouseEventArgs& event) {
  ToViews(*this, event, &OnAxialLeftDrag, nullptr, nullptr);
}
void Scene::OnRightDrag(MouseEventArgs& event) {
  ToViews(*this, event, &OnAxialRightDrag, nullptr, &OnRotateDrag, false);
}
void Scene::OnMouseWheel(MouseEventArgs& event) {
  ToViews(*this, event, &OnAxialMouseWheel, nullptr, nullptr);
}

bool Scene::SaveOrLoadState(bool save, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  if (save) {
    auto* dazo = new TiXmlElement("Dazo");
    parent->LinkEndChild(dazo);
    if (bodyArea != nullptr) SaveSliceState(*bodyArea, dazo);
    if (drawSettings && !CurrentDrawSettings::SaveOrLoad(true, *drawSettings, dazo)) return false;
    auto* list = new TiXmlElement("VisibilityList");
    for (ObjectState* state : ObjectStateRegistry::States()) {
      if (!state->ShowLeft && !state->ShowRight) continue;
      auto* object = new TiXmlElement("Object");
      object->SetAttribute("UID", state->Uid);
      object->SetAttribute("ShowLeft", state->ShowLeft ? 1 : 0);
      object->SetAttribute("ShowRight", state->ShowRight ? 1 : 0);
      SaveOrLoadColorElement(object, state->Color, true);
      list->LinkEndChild(object);
    }
    dazo->LinkEndChild(list);
    return true;
  }
  const std::optional<SavedSceneState> saved = ReadSavedSceneState(parent);
  if (!saved) return false;
  if (bodyArea != nullptr) bodyArea->GoToSlice(saved->SliceNumber);
  if (drawSettings) *drawSettings = saved->DrawSettings;
  if (!saved->HasVisibilityList) return false;
  for (const SavedStructure& structure : saved->Structures) {
    ObjectState* state = ObjectStateRegistry::GetOrCreate(structure.Uid);
    if (structure.ShowLeft) state->ShowLeft = *structure.ShowLeft;
    if (structure.ShowRight) state->ShowRight = *structure.ShowRight;
    ApplyColorChannels(structure.Color, state->Color);
  }
  ObjectStateRegistry::CountVisibilityChange();
  return true;
}

bool Scene::LoadSceneFile(const std::string& path) {
  TiXmlDocument document;
  std::string problem;
  if (!LoadXmlFile(document, path) || document.RootElement() == nullptr)
    problem = path + ": does not read (" + MakeString(document.ErrorDesc()) + ")";
  else if (!SaveOrLoadState(false, 0, document.RootElement()))
    problem = path + ": holds no \"Dazo\" scene with a \"VisibilityList\"";
  if (!problem.empty()) {
    Log("Scene file " + problem);
    ShowMessageBox("The saved scene could not be loaded.\n" + problem, "Saved Scene");
    return false;
  }
  Log("Scene loaded from " + path);
  return true;
}
