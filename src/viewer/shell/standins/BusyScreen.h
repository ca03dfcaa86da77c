// viewer/shell/standins/BusyScreen.h
// Stand-in for the busy screen until it exists: it is never up, so the window procedure always
// draws its own frames. Replaced (and this file removed) when the busy screen lands. Main thread.
#pragma once

// True while the busy screen draws the frames itself.
bool IsBusyScreenUp();
