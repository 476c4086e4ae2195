# Cross build for 32-bit Windows with Debian's MinGW-w64 compilers (g++-mingw-w64-i686).
#
# The posix-threading variant is used because its libstdc++ has the full <mutex> and
# <thread>; its one extra runtime, winpthread, is linked statically together with libgcc and
# libstdc++ (see TVF_WIN32_STATIC_RUNTIME below), so the DLL and the host need only the
# system's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(tvf_mingw_prefix i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${tvf_mingw_prefix}-gcc-posix ${tvf_mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${tvf_mingw_prefix}-g++-posix ${tvf_mingw_prefix}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${tvf_mingw_prefix}-windres)
find_program(TVF_DLLTOOL NAMES ${tvf_mingw_prefix}-dlltool REQUIRED)
find_program(TVF_OBJDUMP NAMES ${tvf_mingw_prefix}-objdump)

# Every Windows the editor runs on needs a processor with SSE2, so the DLL may use it: the search
# driver's SSE2 scans are compiled in, and floating point uses the SSE registers rather than the
# x87 stack. The editor (and Windows, for window procedures) may call in with the stack aligned
# to 4 bytes only; -mstackrealign makes a function that keeps 16-byte SSE values on the stack
# align it itself.
# The top CMakeLists adds them as compile options (not as the flags' initial cache values), so that
# a build folder configured before they changed gets them too.
set(TVF_WIN32_CPU_FLAGS -msse2 -mfpmath=sse -mstackrealign)

set(CMAKE_FIND_ROOT_PATH /usr/${tvf_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static pulls libgcc, libstdc++ and winpthread in as archives; kernel32, user32 and msvcrt
# remain ordinary imports because MinGW ships only import libraries for them.
set(TVF_WIN32_STATIC_RUNTIME "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TVF_WIN32_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TVF_WIN32_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TVF_WIN32_STATIC_RUNTIME}")
