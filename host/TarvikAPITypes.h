// The types shared by the plug-in and its host: 32-bit values on both sides of the boundary, and
// the calling convention of every function that crosses it.
#pragma once

#include <cstdint>

// The C calling convention (the caller removes the arguments). The build defines TVAPI as
// __cdecl for 32-bit Windows, where conventions differ; elsewhere there is only one.
#ifndef TVAPI
#define TVAPI
#endif

// A window handle as the host and the plug-in exchange it.
typedef uint32_t TTvHandle;

// The host's main-window rectangle as tvGetMainWinPos fills it.
struct TTvRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
