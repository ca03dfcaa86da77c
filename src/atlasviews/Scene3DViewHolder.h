// atlasviews/Scene3DViewHolder.h
// The form that shows the scene's 3D view in a rectangle of its own (the "3D View" form of the
// clinical tools). While that form is not hidden, the scene's drawing leaves out its whole-window
// 3D view and the form draws the view instead. The form sets itself here when it is made and
// clears itself when it goes; the atlas knows it only as a control. GUI thread.
#pragma once

class Control;

// The holder, or null while there is none.
Control*& Scene3DViewHolder();
// A holder is set and shown.
bool Scene3DViewHeld();
