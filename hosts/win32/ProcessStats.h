// What tarvik.exe's soak and large-document scripts read of its own process: private bytes,
// their peak, and the GDI and USER objects it holds.
#pragma once

#include <cstdint>
#include <string>

// The process's private (committed) bytes now.
uint64_t PrivateBytes();

// From the first call on, a watcher thread samples the private bytes every millisecond, since
// a Find's copies live only inside one click. Returns the highest value seen since the last
// call (or since the watch began) and starts a new period at the current value.
uint64_t TakePeakPrivateBytes();
// Adds a sample taken at a moment worth one (each host function calls it while the watch runs).
void SamplePrivateBytes();

// GDI and USER objects of the process; -1 when they cannot be counted. Where GetGuiResources
// is not implemented (Wine), the GDI objects are the live entries of the process's GDI handle
// table and the USER objects are its windows.
int32_t GdiObjects();
int32_t UserObjects();
// How the two counts above are taken: "gdi GetGuiResources user GetGuiResources", or the
// fallbacks' names.
std::string ObjectCountSources();
