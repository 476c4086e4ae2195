// The library's exports: the search window's lifetime as the host drives it.
#include "Exports.h"

#include <memory>

#include "PluginWindow.h"
#include "host/TarvikAPI.h"

extern "C" {

uint32_t TVAPI plgGetWinHandle(void) {
  try {
    return searchWindow ? searchWindow->Handle() : 0;
  } catch (...) {
    return 0;
  }
}

void TVAPI plgWinFree(void) {
  try {
    // Cleared before the destructor runs, so nothing reached from it sees a half-destroyed window.
    TForm1* w = searchWindow;
    searchWindow = nullptr;
    delete w;
  } catch (...) {
  }
}

uint32_t TVAPI plgShow(void) {
  try {
    if (!searchWindow) {
      auto w = std::make_unique<TForm1>(nullptr);
      // The handle exists from here on, before the window is visible, so the host can parent it.
      ui::THandle h = w->Handle();
      if (h == 0) return 0;
      searchWindow = w.release();
      tvSetParentToMainWin(h);
      searchWindow->Show();
      PlaceBesideMainWindow(*searchWindow);
    } else {
      // A window the user moved stays where it is.
      searchWindow->Show();
    }
    return searchWindow->Handle();
  } catch (...) {
    return 0;
  }
}

int32_t TVAPI plgSetId(int32_t id) {
  pluginId = id;
  return id;
}

}  // extern "C"
