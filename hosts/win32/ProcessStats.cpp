// Private bytes with a sampled peak, and counts of the process's GDI and USER objects.
#ifndef PSAPI_VERSION
// GetProcessMemoryInfo from kernel32 (K32GetProcessMemoryInfo): no psapi.dll import.
#define PSAPI_VERSION 2
#endif
#include "ProcessStats.h"

// psapi.h needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint64_t> g_peak{0};
std::atomic<bool> g_watching{false};

void RaisePeak(uint64_t value) {
  uint64_t seen = g_peak.load();
  while (value > seen && !g_peak.compare_exchange_weak(seen, value)) {
  }
}

DWORD WINAPI WatchPrivateBytes(void*) {
  for (;;) {
    RaisePeak(PrivateBytes());
    Sleep(1);
  }
}

bool GuiResourcesWork(DWORD flags, DWORD* count) {
  SetLastError(0);
  *count = GetGuiResources(GetCurrentProcess(), flags);
  return !(*count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED);
}

// Wine keeps the GDI handle table of a 32-bit process where Windows does (the PEB's
// GdiSharedHandleTable), with entries of 24 bytes: the kernel object (8 bytes), the owner (4),
// the handle's upper word (2), the type (1, 0 for a free entry), flags (1) and a user pointer
// (8). The layout is checked against a brush made for the purpose before anything is counted,
// so that another layout gives -1 rather than a wrong number.
int32_t GdiObjectsFromHandleTable() {
  static_assert(sizeof(void*) == 4, "the PEB offsets below are those of a 32-bit process");
  constexpr std::size_t kEntry = 24, kEntries = 0x10000;
  // The PEB's address is at fs:0x30 (read directly: the header's NtCurrentTeb trips the
  // compiler's bounds warning).
  const uint8_t* peb = nullptr;
  asm("movl %%fs:0x30, %0" : "=r"(peb));
  const uint8_t* table = *reinterpret_cast<const uint8_t* const*>(peb + 0x94);
  if (!table) return -1;
  MEMORY_BASIC_INFORMATION region = {};
  if (!VirtualQuery(table, &region, sizeof region) || region.State != MEM_COMMIT ||
      static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize <
          table + kEntry * kEntries)
    return -1;
  HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
  if (!probe) return -1;
  const uintptr_t value = reinterpret_cast<uintptr_t>(probe);
  const uint8_t* entry = table + (value & 0xFFFF) * kEntry;
  uint16_t upper = 0;
  std::memcpy(&upper, entry + 12, 2);
  int32_t count = -1;
  if (upper == (value >> 16) && entry[14] != 0) {
    count = 0;
    for (std::size_t i = 0; i < kEntries; ++i)
      if (table[i * kEntry + 14] != 0) ++count;
    --count;  // the probe
  }
  DeleteObject(probe);
  return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int32_t*>(count);
  return TRUE;
}

BOOL CALLBACK CountOwnWindow(HWND h, LPARAM count) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<int32_t*>(count);
  // Every descendant, at any depth.
  EnumChildWindows(h, CountChild, count);
  return TRUE;
}

}  // namespace

uint64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    return 0;
  // Windows fills both with the commit charge; Wine fills only PagefileUsage.
  return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

uint64_t TakePeakPrivateBytes() {
  if (!g_watching.exchange(true)) {
    HANDLE thread = CreateThread(nullptr, 0, WatchPrivateBytes, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  // Windows keeps a true peak of its own; Wine's equals the current value.
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    RaisePeak(counters.PeakPagefileUsage);
  const uint64_t now = PrivateBytes();
  RaisePeak(now);
  return g_peak.exchange(now);
}

void SamplePrivateBytes() {
  if (g_watching.load()) RaisePeak(PrivateBytes());
}

int32_t GdiObjects() {
  DWORD count = 0;
  if (GuiResourcesWork(GR_GDIOBJECTS, &count)) return static_cast<int32_t>(count);
  return GdiObjectsFromHandleTable();
}

int32_t UserObjects() {
  DWORD count = 0;
  if (GuiResourcesWork(GR_USEROBJECTS, &count)) return static_cast<int32_t>(count);
  int32_t windows = 0;
  EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string ObjectCountSources() {
  DWORD count = 0;
  std::string gdi = GuiResourcesWork(GR_GDIOBJECTS, &count) ? "GetGuiResources" : "handle-table";
  std::string user = GuiResourcesWork(GR_USEROBJECTS, &count) ? "GetGuiResources" : "windows";
  return "gdi " + gdi + " user " + user;
}
