// The view's placement after a find and the fitting of the status line.
#include "ViewPlacement.h"

#include <algorithm>
#include <vector>

namespace tvterm {

namespace {

// The rows in the order a hit is placed on them: the middle first, then alternately the next
// row below and above it, moving out.
template <class F>
bool ForRowsFromTheMiddle(int rows, F&& tryRow) {
  const int middle = rows / 2;
  for (int d = 0; d < rows; ++d) {
    if (middle + d < rows && tryRow(middle + d)) return true;
    if (d > 0 && middle - d >= 0 && tryRow(middle - d)) return true;
  }
  return false;
}

}  // namespace

TViewOrigin RevealHit(TViewOrigin current, const THitSpan& hit, int rows, int columns,
                      const TCoveredCell& covered) {
  rows = std::max(1, rows);
  const std::size_t width = static_cast<std::size_t>(std::max(1, columns));
  const std::size_t end = std::max(hit.end, hit.first + 1);
  const std::size_t length = end - hit.first;

  // Across: the current left column while the hit lies within it (its start, when it is wider
  // than the screen); otherwise its start a third of the way in, less if its end needs it.
  auto fitsAcross = [&](std::size_t left) {
    if (hit.first < left) return false;
    return length <= width ? end <= left + width : hit.first < left + width;
  };
  std::size_t left = current.leftColumn;
  if (!fitsAcross(left)) {
    left = hit.first > width / 3 ? hit.first - width / 3 : 0;
    if (length <= width && end > left + width) left = end - width;
  }
  auto clear = [&](int row, std::size_t from) {
    const std::size_t stop = std::min(end - from, width);
    for (std::size_t c = hit.first - from; c < stop; ++c)
      if (covered && covered(row, static_cast<int>(c))) return false;
    return true;
  };
  // A row above the line's own index would need a line before the document's first.
  auto reachable = [&](int row) { return static_cast<std::size_t>(row) <= hit.line; };
  auto onRow = [&](int row, std::size_t from) {
    return TViewOrigin{hit.line - static_cast<std::size_t>(row), from};
  };

  const std::size_t top = current.topLine;
  if (hit.line >= top && hit.line < top + static_cast<std::size_t>(rows) &&
      clear(static_cast<int>(hit.line - top), left))
    return {top, left};

  TViewOrigin placed;
  if (ForRowsFromTheMiddle(rows, [&](int row) {
        if (!reachable(row) || !clear(row, left)) return false;
        placed = onRow(row, left);
        return true;
      }))
    return placed;

  // Pinned under the window: the free cells at the row's left, if the hit fits into them.
  if (ForRowsFromTheMiddle(rows, [&](int row) {
        if (!reachable(row)) return false;
        std::size_t free = 0;
        while (free < width && !(covered && covered(row, static_cast<int>(free)))) ++free;
        if (length > free) return false;
        const std::size_t from = end > free ? end - free : 0;
        if (!clear(row, from)) return false;
        placed = onRow(row, from);
        return true;
      }))
    return placed;

  const int row =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rows / 2), hit.line));
  return onRow(row, left);
}

std::string StatusLine(const TStatusParts& parts, std::size_t width) {
  // Longest first; the last of each set is the one kept on the narrowest line that has room.
  static const std::vector<const char*> kHints[] = {
      // kViewer
      {"F2 search  arrows scroll  Ctrl-Q quit", "F2 search  Ctrl-Q quit"},
      // kPhraseBox
      {"type the phrase  Alt-F find  Enter new line  Tab next  Esc close  Ctrl-Q quit",
       "Alt-F find  Enter new line  Tab next  Esc close  Ctrl-Q quit",
       "Alt-F find  Tab next  Esc close  Ctrl-Q quit", "Alt-F find  Tab next  Ctrl-Q quit",
       "Alt-F find  Ctrl-Q quit"},
      // kCheckBox
      {"Space tick  Tab next  Enter find  Esc close  Ctrl-Q quit",
       "Space tick  Tab next  Enter find  Ctrl-Q quit", "Space tick  Tab next"},
      // kButton: the focus a window opens with, so the way to the phrase box comes first
      {"Shift-Tab to the phrase box  Enter find  Tab next  Esc close  Ctrl-Q quit",
       "Shift-Tab to the phrase box  Enter find  Ctrl-Q quit", "Shift-Tab to the phrase box",
       "Shift-Tab phrase"},
      // kWindow
      {"Tab next  Esc close  Ctrl-Q quit", "Tab next"},
      // kMessageBox: Ctrl-Q waits until the box is closed
      {"Enter close the message", "Enter close"},
  };
  std::string left = " " + parts.where;
  // The longest hints that leave room for the selected text (a short one whole, a long one's
  // first kTextClaim characters), or else the longest that fit beside WHERE: the shortest
  // hints come before the text, the text before longer ones.
  constexpr std::size_t kTextClaim = 12;
  const std::size_t quotedSize =
      parts.excerpt.empty() ? 0 : std::min(parts.excerpt.size(), kTextClaim) + 4;
  std::string keys;
  for (const std::size_t besides : {left.size() + quotedSize, left.size()}) {
    for (const char* hint : kHints[static_cast<int>(parts.keys)]) {
      const std::string h(hint);
      if (besides + 2 + h.size() + 1 > width) continue;
      keys = h + " ";
      break;
    }
    if (!keys.empty()) break;
  }
  // What is left for the name and the selected text, keeping two blanks before the keys.
  std::size_t room = width > left.size() + (keys.empty() ? 0 : keys.size() + 2)
                         ? width - left.size() - (keys.empty() ? 0 : keys.size() + 2)
                         : 0;
  // A shortened part keeps at least this many of its own characters besides the "...".
  constexpr std::size_t kShortest = 5;
  // The selected text before the name: it tells what the last find found.
  std::string excerpt;
  if (!parts.excerpt.empty()) {
    const std::string quoted = "  \"" + parts.excerpt + "\"";
    if (quoted.size() <= room)
      excerpt = quoted;
    else if (room >= 4 + 3 + kShortest)
      excerpt = "  \"" + parts.excerpt.substr(0, room - 4 - 3) + "...\"";
    room -= excerpt.size();
  }
  if (!parts.title.empty()) {
    if (parts.title.size() + 2 <= room) {
      left = " " + parts.title + " " + left;
    } else if (room >= 2 + 3 + kShortest) {
      // The end of a name tells more of it than its start (report-2024-03.txt).
      left = " ..." + parts.title.substr(parts.title.size() - (room - 2 - 3)) + " " + left;
    }
  }
  left += excerpt;
  if (left.size() + keys.size() > width) return left.substr(0, width);
  return left + std::string(width - left.size() - keys.size(), ' ') + keys;
}

}  // namespace tvterm
