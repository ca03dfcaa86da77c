// atlas/DrawnElements.h
// Drawn elements: the outline of a region drawn on an axial slice with the area-of-interest tool,
// made into a filled outline ("New Object") that stands in the slice's DrawnArea; its copies to the
// neighbouring slices; and the body area's questions about them: which structures they cover (a 2D
// overlap with the slice's outlines and a 3D crossing of the structures' models by the element's
// slab), which slices carry one, deleting and recolouring them all.
// GUI thread: the slice's mouse handling and the area-of-interest forms call these; nothing locks
// except the registry calls.
#pragma once

#include <boost/signals2/signal.hpp>

#include <functional>
#include <vector>

#include "atlas/CrossedStructure.h"
#include "atlas/CurrentDrawSettings.h"

class BezierObject;
class BodyArea;
class SliceRecord;
class vtkPolyData;

// Raised each time a drawn element is finished; handlers run inside FinalizeDrawnElement.
boost::signals2::signal<void()>& DrawnElementFinished();

// Appends one record for each model-bearing structure that the polygon data (a drawn element's
// slab) crosses, its sides told by the body area's midline. The scene installs
// FindCrossedStructures here; without a finder the 3D crossing finds nothing.
using CrossedStructureFinder =
    std::function<void(vtkPolyData* slab, float midline, std::vector<CrossedStructure>& out)>;
void SetCrossedStructureFinder(CrossedStructureFinder finder);

// The crossing search through the structures' models: each cell's first two points A and B make
// the segment A-B, tested against the models of every structure of the model list that has a
// name, a model and a model box meeting the data's box; a structure is crossed when the segment
// meets a model or lies inside a closed one. Its side flags come from the crossing segments'
// midpoints (left of the midline: 1; right of it: 2; on it: both, 3). One record per crossed
// structure, in model-list order.
void FindCrossedStructures(vtkPolyData* data, float midline, std::vector<CrossedStructure>& out);

// Makes the current area stroke of the record its drawn element (replacing the old one), starts
// new area strokes, copies the element to the neighbouring slices when the area's settings have
// PropagateDrawnElements on, and raises DrawnElementFinished. A stroke of fewer than 3 points
// (a click) is dropped: the slice keeps the element it had and nothing is raised.
void FinalizeDrawnElement(SliceRecord& record);

// Copies the element to the records before and after the record, replacing their elements. Each
// copy takes its own slice's number, depth and centre and its slice's own state.
void CopyDrawnElementToNeighbours(BodyArea& area, SliceRecord& record, const BezierObject& element);

// Appends the regions of the record's drawn element: for each outline it overlaps, the UIDs its
// diagnostic record links first, then the outline's structure; then the structures its slab
// crosses in 3D, sided by the area's midline.
void CollectRegions(SliceRecord& record, std::vector<CrossedStructure>& out);
// The program-wide region list, emptied and refilled from every slice record in order.
std::vector<CrossedStructure>& CollectDrawnRegions(BodyArea& area);
// The indices in SliceRecords, ascending, of the records whose element has at least 3 points.
void ListSlicesWithDrawnAreas(BodyArea& area, std::vector<int32_t>& indices);
// Deletes every slice's drawn element.
void ClearDrawnAreas(BodyArea& area);
// The colour of every slice's drawn-area state, area strokes and drawn element.
void SetDrawnAreaColor(BodyArea& area, const Rgba& color);
