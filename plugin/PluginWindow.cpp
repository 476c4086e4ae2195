// The search window's owner and its placement beside the host's main window.
#include "PluginWindow.h"

#include <limits>

#include "host/TarvikAPI.h"
#include "ui/Backend.h"

TForm1* searchWindow = nullptr;
int32_t pluginId = 0;

void PlaceBesideMainWindow(ui::TForm& window) {
  // A host that fills nothing leaves the rectangle at zero rather than at stack garbage.
  int32_t rect[4] = {0, 0, 0, 0};
  tvGetMainWinPos(rect);
  // Computed wide: a right edge near the 32-bit minimum must not wrap round to the far right.
  int64_t x = int64_t(rect[2]) - window.Width() - 10;
  if (x < std::numeric_limits<int32_t>::min()) x = std::numeric_limits<int32_t>::min();
  ui::Backend().MoveWindow(window.Handle(), static_cast<int32_t>(x), 0, window.Width(),
                           window.Height(), true);
}
