# The desktop program without a display: a clear message and status 1 instead
# of the toolkit's abort; help and usage errors as with one.
#   cmake -DTARNWICK=... -P no_display_check.cmake
set(bare ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)

function(expect arguments status output_pattern error_pattern)
  execute_process(COMMAND ${bare} ${TARNWICK} ${arguments}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(NOT result STREQUAL "${status}")
    message(FATAL_ERROR "tarnwick ${arguments}: status ${result}, expected ${status}\n${error}")
  endif()
  if(NOT output MATCHES "${output_pattern}" OR NOT error MATCHES "${error_pattern}")
    message(FATAL_ERROR "tarnwick ${arguments}: unexpected output\n${output}\n${error}")
  endif()
endfunction()

expect("" 1 "^$" "no display to open the window on.*tarnwick-run")
expect("game.nes" 1 "^$" "no display to open the window on")
expect("--help" 0 "Usage: .*ROM" "^$")
expect("--help-all" 0 "Usage: .*ROM" "^$")
expect("--no-such-option" 2 "^$" "Unknown option 'no-such-option'")
expect("a.nes;b.nes" 2 "^$" "at most one ROM")
