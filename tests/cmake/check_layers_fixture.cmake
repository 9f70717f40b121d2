# Runs the layer check on layers_fixture/, a tree that breaks the layers once in each way the
# check knows, and fails unless the check fails naming every planted break and nothing else.
#   cmake -DBW_SOURCE_DIR=<repo> -P check_layers_fixture.cmake
cmake_minimum_required(VERSION 3.25)
set(fixture "${CMAKE_CURRENT_LIST_DIR}/layers_fixture")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DBW_SOURCE_DIR=${fixture}
          -DBW_LAYER_TABLE=${fixture}/game_layers.cmake
          -P "${BW_SOURCE_DIR}/cmake/check_layers.cmake"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree that breaks the layers:\n${text}")
endif()

# One line per planted break, as the check words it.
set(expected
    "src/stray/ is in no layer"
    "src/engine/stray/ is no engine module"
    "src/engine/core/upward.h includes \"engine/ui/widget.h\": engine module core links no other module, not ui"
    "src/engine/core/x.h includes \"high/high.h\": the engine includes no game folder"
    "src/low/angle.h includes <high/high.h>: include the project's own headers with quotes"
    "src/low/dotdot.h includes \"../high/high.h\": low (layer vocabulary) may use no other folder, not high"
    "src/low/low.h includes \"high/high.h\": low (layer vocabulary) may use no other folder, not high"
    "src/low/macro.h has \"#include LOW_HEADER\": an include must name its header in quotes"
    "src/low/sdl_user.h includes <SDL.h>: only engine/sdl and engine/web include SDL")
list(LENGTH expected count)
set(missing "")
foreach(line ${expected})
  string(FIND "${text}" "${line}" at)
  if(at LESS 0)
    string(APPEND missing "\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "The layer check did not name:${missing}\nIt said:\n${text}")
endif()
if(NOT text MATCHES "${count} break\\(s\\) of the layers")
  message(FATAL_ERROR "The layer check should find ${count} breaks, no more:\n${text}")
endif()
message(STATUS "The layer check names all ${count} planted breaks.")
