# Installs the build into a fresh prefix and checks what lands there:
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/tarnwick bin/tarnwick-run share/applications/tarnwick.desktop
             share/icons/hicolor/128x128/apps/tarnwick.png)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/tarnwick.desktop entry)
foreach(line "Type=Application" "Exec=tarnwick %f" "Icon=tarnwick")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "tarnwick.desktop lacks '${line}'")
  endif()
endforeach()
# The installed programs start from there.
execute_process(COMMAND ${PREFIX}/bin/tarnwick-run --help RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installed tarnwick-run --help failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PREFIX}/bin/tarnwick --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT help MATCHES "ROM")
  message(FATAL_ERROR "installed tarnwick --help failed: ${status}")
endif()
file(REMOVE_RECURSE ${PREFIX})
