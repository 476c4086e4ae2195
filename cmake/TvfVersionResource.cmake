# tvf_add_version_resource(TARGET FILE_NAME DESCRIPTION): a VERSIONINFO resource in TARGET (a
# Windows binary), which Explorer's Details tab and plug-in managers show: file and product
# version from the project's version, the description, the file's name, and the copyright line
# of the tree's LICENSE, so that the licence and the resource cannot say different things. The
# caller's folder enables the RC language first (CMake allows that at file scope only).
function(tvf_add_version_resource target file_name description)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright)
    message(FATAL_ERROR "LICENSE has no line beginning \"Copyright \" for the version resource")
  endif()
  set(TVF_RC_COPYRIGHT ${copyright})
  set(TVF_RC_FILE_NAME ${file_name})
  set(TVF_RC_DESCRIPTION ${description})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}Version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionResource.rc.in ${output} @ONLY)
  target_sources(${target} PRIVATE ${output})
endfunction()
