// What the plug-in and its host share at the boundary: every function that crosses it takes and
// returns 32-bit values (int32_t, uint32_t for a window handle) in the calling convention below.
#pragma once

#include <cstdint>

// The C calling convention (the caller removes the arguments). The build defines TVAPI as
// __cdecl for 32-bit Windows, where conventions differ; elsewhere there is only one.
#ifndef TVAPI
#define TVAPI
#endif
