// Gives back, when the DLL is unloaded, what the statically linked C++ runtime would keep.
//
// libsupc++ sets aside an emergency pool at load, for exceptions thrown once the heap is spent,
// and never frees it: every FreeLibrary of the DLL would leak it into the editor's process. Its
// release function, the one memory checkers call at exit, is called here instead, when
// FreeLibrary destroys the DLL's static objects; nothing of the DLL runs after that.
// Any library header defines __GLIBCXX__ when the runtime is libstdc++.
#include <cstddef>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __freeres();
}

namespace {
struct TRuntimeRelease {
  ~TRuntimeRelease() { __gnu_cxx::__freeres(); }
} runtimeRelease;
}  // namespace
#endif
