// Loading the plug-in library and resolving its functions by name.
#include "PluginLibrary.h"

#include <dlfcn.h>

namespace {
template <class F>
bool Resolve(void* lib, const char* name, F& slot, std::string& error) {
  void* sym = dlsym(lib, name);
  if (!sym) {
    error = std::string("missing function ") + name;
    return false;
  }
  slot = reinterpret_cast<F>(sym);
  return true;
}
}  // namespace

bool TPluginLibrary::Load(const std::string& path) {
  // RTLD_NOW: a host function the executable fails to provide is reported here, not in the
  // middle of a Find.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    error = e ? e : "dlopen failed";
    return false;
  }
  return Resolve(handle, "plgGetWinHandle", plgGetWinHandle, error) &&
         Resolve(handle, "plgWinFree", plgWinFree, error) &&
         Resolve(handle, "plgShow", plgShow, error) &&
         Resolve(handle, "plgSetId", plgSetId, error) &&
         Resolve(handle, "hwsFindControl", FindControl, error) &&
         Resolve(handle, "hwsSetMemoText", SetMemoText, error) &&
         Resolve(handle, "hwsGetText", GetText, error) &&
         Resolve(handle, "hwsSetChecked", SetChecked, error) &&
         Resolve(handle, "hwsGetChecked", GetChecked, error) &&
         Resolve(handle, "hwsClick", Click, error) &&
         Resolve(handle, "hwsPressClose", PressClose, error) &&
         Resolve(handle, "hwsResize", Resize, error) &&
         Resolve(handle, "hwsIsVisible", IsVisible, error) &&
         Resolve(handle, "hwsGetWindowRect", GetWindowRect, error) &&
         Resolve(handle, "hwsGetControlBounds", GetControlBounds, error) &&
         Resolve(handle, "hwsDialogCount", DialogCount, error) &&
         Resolve(handle, "hwsGetDialog", GetDialog, error) &&
         Resolve(handle, "hwsClearDialogs", ClearDialogs, error) &&
         Resolve(handle, "hwsSetDialogCallback", SetDialogCallback, error);
}

TPluginLibrary::~TPluginLibrary() {
  // Freed by the host before unloading, as an editor frees a plug-in's window before it lets the
  // plug-in go; a window left behind would outlive the code that serves it.
  if (handle) {
    if (plgWinFree) plgWinFree();
    dlclose(handle);
  }
}
