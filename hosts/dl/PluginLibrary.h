// The plug-in as a host sees it: a shared library loaded with dlopen, reached only through its
// four exports and the headless window system's C functions. The loading executable provides the
// eight host functions (it is linked with its symbols exported), as tarvik.exe does for the DLL.
#pragma once

#include <cstdint>
#include <string>

#include "ui/headless/HeadlessWindowSystem.h"

struct TPluginLibrary {
  // Loads the library and resolves every function below; false with `error` set when the file
  // cannot be loaded (an unresolved host function shows here) or a function is missing.
  bool Load(const std::string& path);
  ~TPluginLibrary();

  std::string error;
  void* handle = nullptr;

  uint32_t (*plgGetWinHandle)(void) = nullptr;
  void (*plgWinFree)(void) = nullptr;
  uint32_t (*plgShow)(void) = nullptr;
  int32_t (*plgSetId)(int32_t) = nullptr;

  decltype(&::hwsFindControl) FindControl = nullptr;
  decltype(&::hwsSetMemoText) SetMemoText = nullptr;
  decltype(&::hwsGetText) GetText = nullptr;
  decltype(&::hwsSetChecked) SetChecked = nullptr;
  decltype(&::hwsGetChecked) GetChecked = nullptr;
  decltype(&::hwsClick) Click = nullptr;
  decltype(&::hwsPressClose) PressClose = nullptr;
  decltype(&::hwsResize) Resize = nullptr;
  decltype(&::hwsIsVisible) IsVisible = nullptr;
  decltype(&::hwsGetWindowRect) GetWindowRect = nullptr;
  decltype(&::hwsGetControlBounds) GetControlBounds = nullptr;
  decltype(&::hwsDialogCount) DialogCount = nullptr;
  decltype(&::hwsGetDialog) GetDialog = nullptr;
  decltype(&::hwsClearDialogs) ClearDialogs = nullptr;
  decltype(&::hwsSetDialogCallback) SetDialogCallback = nullptr;
};
