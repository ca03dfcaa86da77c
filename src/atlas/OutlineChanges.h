// atlas/OutlineChanges.h
// The program-wide count of changes to the atlas outlines: every change of an outline's points,
// bounds or state link, of the outline list, of a slice record's outline list or of a state's
// outline list moves it. What is cut from the outlines (the key views' cuts, the picking cuts) is
// kept while it stands still. GUI thread.
#pragma once

#include <cstdint>

int64_t OutlineChangeCount();
void CountOutlineChange();
