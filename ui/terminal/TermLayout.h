// Pixels to character cells, and the text of a message box laid out in lines. Pure
// functions, so the geometry can be checked without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TerminalHost.h"

namespace tvterm {

// A span of cells [first, first + count) on one axis.
struct CellSpan {
  int32_t first = 0;
  int32_t count = 0;
};

// Both edges are rounded to the nearest cell, so that controls that touch in pixels touch in
// cells too, and a control is never wider in cells than its neighbours leave room for.
inline CellSpan CellsOf(int32_t pixelStart, int32_t pixelLength, int32_t pixelsPerCell) {
  auto round = [pixelsPerCell](int32_t px) {
    // Floor division first, so negative coordinates (a window moved off the left edge) round
    // the same way as positive ones.
    int32_t q = px / pixelsPerCell, r = px % pixelsPerCell;
    if (r < 0) {
      --q;
      r += pixelsPerCell;
    }
    return 2 * r >= pixelsPerCell ? q + 1 : q;
  };
  int32_t first = round(pixelStart);
  int32_t last = round(pixelStart + pixelLength);
  return {first, last > first ? last - first : 0};
}

inline CellSpan ColumnsOf(int32_t left, int32_t width) {
  return CellsOf(left, width, TVTERM_CELL_WIDTH_PX);
}
inline CellSpan RowsOf(int32_t top, int32_t height) {
  return CellsOf(top, height, TVTERM_CELL_HEIGHT_PX);
}

// Where a window `size` cells long starts on a screen `screen` cells long: at `wanted`, but
// moved back so that as much of it as fits stays on the screen.
inline int32_t KeepOnScreen(int32_t wanted, int32_t size, int32_t screen) {
  if (wanted + size > screen) wanted = screen - size;
  return wanted < 0 ? 0 : wanted;
}

// The message cut into lines of at most `width` characters: at its own line breaks (LF, with
// or without CR) and, within a line, after the last blank that fits.
std::vector<std::string> WrapMessage(const std::string& text, std::size_t width);

}  // namespace tvterm
