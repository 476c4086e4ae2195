# Install rules for the engine as a library of its own: libtregex.a and libtregex.so from the
# objects of tvf_regex, the public header with a version header beside it, a CMake package
# and a pkg-config file. Nothing here changes what the plug-in and the tools link.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(tregex_include_subdir tregex)
set(tregex_generated ${PROJECT_BINARY_DIR}/tregex)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TRegexVersion.h.in
               ${tregex_generated}/include/${tregex_include_subdir}/TRegexVersion.h @ONLY)

# Both libraries take tvf_regex's objects as they are (compiled position-independent), so the
# engine is compiled once for the tree and for the installed copies alike.
add_library(tregex SHARED $<TARGET_OBJECTS:tvf_regex>)
add_library(tregex_static STATIC $<TARGET_OBJECTS:tvf_regex>)
set_target_properties(tregex PROPERTIES VERSION ${PROJECT_VERSION}
                                        SOVERSION ${PROJECT_VERSION_MAJOR})
# The objects are compiled with hidden visibility, so only what Regex.h marks is exported; the
# version script also keeps back the standard library's template code that they instantiate.
target_link_options(tregex PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/tregex.map)
set_target_properties(tregex PROPERTIES LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tregex.map)
foreach(lib tregex tregex_static)
  set_target_properties(${lib} PROPERTIES
    OUTPUT_NAME tregex
    ARCHIVE_OUTPUT_DIRECTORY ${tregex_generated}/lib
    LIBRARY_OUTPUT_DIRECTORY ${tregex_generated}/lib)
  # Installed, a user writes #include <tregex/Regex.h>.
  target_include_directories(${lib} INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${lib} INTERFACE cxx_std_17)
endforeach()

install(TARGETS tregex tregex_static EXPORT TRegexTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Regex.h is the engine's whole public face; every other header of regex/ is its inside.
install(FILES ${PROJECT_SOURCE_DIR}/regex/Regex.h ${PROJECT_SOURCE_DIR}/regex/RegexBase.h
              ${tregex_generated}/include/${tregex_include_subdir}/TRegexVersion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${tregex_include_subdir})

set(tregex_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TRegex)
install(EXPORT TRegexTargets NAMESPACE TRegex:: DESTINATION ${tregex_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TRegexConfig.cmake.in
                              ${tregex_generated}/TRegexConfig.cmake
                              INSTALL_DESTINATION ${tregex_cmake_dir})
write_basic_package_version_file(${tregex_generated}/TRegexConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${tregex_generated}/TRegexConfig.cmake ${tregex_generated}/TRegexConfigVersion.cmake
        DESTINATION ${tregex_cmake_dir})

# The prefix is chosen at install time (cmake --install --prefix P), so the .pc file finds it
# from its own place rather than naming the configure-time prefix.
file(RELATIVE_PATH TREGEX_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" TREGEX_PC_TO_PREFIX "${TREGEX_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tregex.pc.in ${tregex_generated}/tregex.pc @ONLY)
install(FILES ${tregex_generated}/tregex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
