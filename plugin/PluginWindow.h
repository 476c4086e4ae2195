// The plug-in's one search window and the id the host gave it: the state the four exports keep
// between calls, and the placement of the window beside the host's main window.
#pragma once

#include <cstdint>

#include "search/SearchWindow.h"

// The one search window, or nullptr; owned here, created by plgShow, destroyed by plgWinFree.
extern TForm1* searchWindow;
// The id the host last passed to plgSetId; 0 until then. Nothing else reads it.
extern int32_t pluginId;

// Places the window at the top of its parent, its right edge 10 pixels left of the main window's
// right edge (tvGetMainWinPos), keeping its size (through the backend's MoveWindow, repainting).
void PlaceBesideMainWindow(ui::TForm& window);
