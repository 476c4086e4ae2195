// The four functions the library exports to its host (by name; the Windows DLL also by ordinal:
// plgGetWinHandle 1, plgWinFree 2, plgShow 3, plgSetId 4). C calling convention, 32-bit values.
//
// No exception leaves them: each catches at its boundary and returns 0 (or nothing), since the
// host is not C++ and an exception reaching it would end the host's process.
#pragma once

#include "host/TarvikAPITypes.h"

extern "C" {
// The search window's handle, or 0 when there is no window.
uint32_t TVAPI plgGetWinHandle(void);
// Destroys the search window, if any.
void TVAPI plgWinFree(void);
// Creates (the first time: parented to the main window, shown, placed beside it) or shows the
// search window; its handle, or 0 when it could not be created.
uint32_t TVAPI plgShow(void);
// Stores the id the host assigns; returns it.
int32_t TVAPI plgSetId(int32_t id);
}
