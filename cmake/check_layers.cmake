# The layer check: every #include "FOLDER/..." in src/ must stay inside the layers that
# CMakeLists.txt declares (bw_game_folder, bw_folder_layer). A game file may include the engine,
# its own folder and the folders its folder may use; the engine includes no game folder; every
# folder of src/ is declared. Prints the folder graph it found, and fails naming each include
# that breaks the layers.
#   cmake -DBW_SOURCE_DIR=<repo> -DBW_LAYER_TABLE=<build>/game_layers.cmake -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT BW_SOURCE_DIR OR NOT EXISTS "${BW_LAYER_TABLE}")
  message(FATAL_ERROR "Give -DBW_SOURCE_DIR=<repo> and -DBW_LAYER_TABLE=<table written by the "
                      "configure step>.")
endif()
include("${BW_LAYER_TABLE}")

set(src "${BW_SOURCE_DIR}/src")
set(problems "")
set(edges "")
set(file_count 0)

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${src}" "${src}/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${src}/${entry}" AND NOT entry STREQUAL "engine"
     AND NOT "${entry}" IN_LIST BW_FOLDERS)
    string(CONCAT problem "src/${entry}/ is in no layer: declare it in CMakeLists.txt with "
                          "bw_game_folder(${entry} LAYER DEPS...).")
    list(APPEND problems "${problem}")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${sources})
  string(REGEX MATCH "^[^/]+" folder "${path}")
  math(EXPR file_count "${file_count} + 1")
  file(STRINGS "${src}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(target STREQUAL folder)
      continue()
    endif()
    if(folder STREQUAL "engine")
      if("${target}" IN_LIST BW_FOLDERS)
        string(CONCAT problem "src/${path} includes \"${header}\": the engine includes no "
                              "game folder (give the engine an interface that the game "
                              "implements).")
        list(APPEND problems "${problem}")
      endif()
      continue()
    endif()
    if(target STREQUAL "engine" OR NOT "${target}" IN_LIST BW_FOLDERS)
      continue()
    endif()
    list(APPEND edges "${folder} -> ${target}")
    if(NOT "${target}" IN_LIST BW_ALLOWED_${folder})
      if(BW_ALLOWED_${folder})
        string(REPLACE ";" ", " may "${BW_ALLOWED_${folder}}")
      else()
        set(may "no other folder")
      endif()
      string(CONCAT problem
             "src/${path} includes \"${header}\": ${folder} (layer ${BW_LAYER_${folder}}) may "
             "use ${may}, not ${target} (layer ${BW_LAYER_${target}}). Move the shared part "
             "down, or reach ${target} through an interface declared below ${folder}.")
      list(APPEND problems "${problem}")
    endif()
  endforeach()
endforeach()

list(LENGTH edges include_count)
list(REMOVE_DUPLICATES edges)
list(LENGTH edges edge_count)
list(LENGTH BW_FOLDERS folder_count)
message(STATUS "Layers, bottom first: ${BW_LAYERS}")
foreach(folder ${BW_FOLDERS})
  set(uses "")
  foreach(edge ${edges})
    if(edge MATCHES "^${folder} -> (.*)$")
      list(APPEND uses "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT uses)
  string(REPLACE ";" " " uses "${uses}")
  message(STATUS "  ${BW_LAYER_${folder}}/${folder} -> ${uses}")
endforeach()
message(STATUS "${file_count} files, ${folder_count} folders, ${edge_count} folder edges "
               "(${include_count} includes across folders).")

if(problems)
  list(LENGTH problems problem_count)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "${problem_count} break(s) of the layers:\n  ${text}")
endif()
