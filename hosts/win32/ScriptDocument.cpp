// The scripted driver's document and process commands: the editor's text and selection, the
// document the host holds in memory, and the process's memory, address space and objects.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "FindList.h"
#include "Host.h"
#include "ProcessStats.h"
#include "Script.h"

void SetSelection(int32_t start, int32_t end) {
  if (g_host.memory.active) {
    g_host.memory.selStart = start;
    g_host.memory.selEnd = end;
  } else {
    SendMessageA(g_host.editor, EM_SETSEL, start, end);
  }
}

std::string SelectionText() {
  if (g_host.memory.active)
    return std::to_string(g_host.memory.selStart) + " " + std::to_string(g_host.memory.selEnd);
  DWORD s = 0, e = 0;
  SendMessageA(g_host.editor, EM_GETSEL, reinterpret_cast<WPARAM>(&s),
               reinterpret_cast<LPARAM>(&e));
  return std::to_string(s) + " " + std::to_string(e);
}

namespace {

// A held document of `bytes` characters: `unit` repeated, ending in `tail`, made piece by piece
// (each piece as long as the rest or 16 MiB) with no copy of the whole.
bool FillDocument(size_t bytes, const std::string& unit, const std::string& tail) {
  constexpr size_t kPiece = size_t(16) << 20;
  MemoryDocument& m = g_host.memory;
  m.Clear();
  const size_t body = bytes > tail.size() ? bytes - tail.size() : 0;
  try {
    for (size_t at = 0; at < bytes;) {
      std::string piece(std::min(kPiece, bytes - at), ' ');
      for (size_t i = 0; i < piece.size(); ++i) {
        const size_t pos = at + i;
        piece[i] = pos < body ? (unit.empty() ? ' ' : unit[pos % unit.size()]) : tail[pos - body];
      }
      at += piece.size();
      m.pieces.push_back(std::move(piece));
    }
  } catch (const std::bad_alloc&) {
    m.Clear();
    return false;
  }
  m.size = bytes;
  return true;
}

}  // namespace

bool TextCommand(TCall& call) {
  if (g_host.memory.active)
    g_host.memory.Assign(call.w[1]);
  else
    SetWindowTextA(g_host.editor, call.w[1].c_str());
  return true;
}

bool SelectCommand(TCall& call) {
  SetSelection(ToInt(call.w[1]), ToInt(call.w[2]));
  return true;
}

bool DocumentCommand(TCall& call) {
  const std::string& where = call.w[1];
  if (where != "memory" && where != "editor") return call.Fail("document takes memory or editor");
  g_host.memory.active = where == "memory";
  if (!g_host.memory.active) g_host.memory.Clear();
  SetWindowTextA(g_host.editor,
                 g_host.memory.active ? "(The document is held in memory by the host.)" : "");
  return true;
}

bool FillCommand(TCall& call) {
  const double bytes = std::strtod(call.w[1].c_str(), nullptr);
  if (!(bytes >= 1 && bytes < 2147483647.0))
    return call.Fail("fill takes a size from 1 to 2147483646 bytes");
  g_host.memory.selStart = g_host.memory.selEnd = 0;
  if (FillDocument(static_cast<size_t>(bytes), call.w[2], call.w[3]))
    Report("fill " + std::to_string(g_host.memory.size));
  else
    Report("fill failed: the host has no room for the document");
  return true;
}

bool LoadFileCommand(TCall& call) {
  g_host.memory.Clear();
  std::string document;
  if (!BuildBenchDocument(call.w[1], ToInt(call.w[2]), document, call.error)) return false;
  g_host.memory.Assign(std::move(document));
  g_host.memory.selStart = g_host.memory.selEnd = 0;
  Report("document " + std::to_string(g_host.memory.size));
  return true;
}

bool MemoryCommand(TCall&) {
  const uint64_t now = PrivateBytes();
  const uint64_t peak = TakePeakPrivateBytes();
  Report("memory private " + std::to_string(now) + " peak " + std::to_string(peak));
  return true;
}

// The free stretches of the address space of 64 MB or more: what room a large document and the
// plug-in's copies of it have.
bool AddressSpaceCommand(TCall&) {
  std::string line = "address-space";
  MEMORY_BASIC_INFORMATION m;
  for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;
       p = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
    if (m.State == MEM_FREE && m.RegionSize >= (64u << 20)) {
      char text[48];
      std::snprintf(text, sizeof text, " %p+%uMB", m.BaseAddress,
                    static_cast<unsigned>(m.RegionSize >> 20));
      line += text;
    }
    if (static_cast<const char*>(m.BaseAddress) + m.RegionSize < p) break;
  }
  // Free stretches may also lie inside what Wine shows as reserved: the largest block a
  // reservation still gets is the figure that counts.
  size_t largest = 0;
  for (size_t mb = 2000; mb >= 16 && !largest; mb -= 16) {
    void* block = VirtualAlloc(nullptr, mb << 20, MEM_RESERVE, PAGE_NOACCESS);
    if (block) {
      largest = mb;
      VirtualFree(block, 0, MEM_RELEASE);
    }
  }
  Report(line + " largest-block " + std::to_string(largest) + "MB");
  return true;
}

bool ResourcesCommand(TCall& call) {
  Report("resources " + call.w[1] + " gdi " + std::to_string(GdiObjects()) + " user " +
         std::to_string(UserObjects()) + " private " + std::to_string(PrivateBytes()));
  return true;
}

bool ResourcesSourceCommand(TCall&) {
  Report("resources-source " + ObjectCountSources());
  return true;
}
