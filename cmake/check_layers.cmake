# The layer check: every #include in src/ must stay inside the layers that CMakeLists.txt
# declares. A game folder (bw_game_folder, bw_folder_layer) may include the engine, its own folder
# and the folders its folder may use; an engine module (bw_engine_module, bw_engine_layer) may
# include only itself and the modules it links; the engine includes no game folder; SDL is
# included only under engine/sdl and engine/web; every folder of src/ is declared.
#
# Each include is resolved as the compiler finds it: a quoted name against the including file's
# folder first (so "../game/manager.h" counts as game/), then against src/. Project headers are
# included with quotes: an angle-bracket include of a project folder, and an #include of anything
# but a quoted or an angle-bracket name (a macro), are refused, since neither can be checked.
# Prints the folder graph it found, and fails naming each include that breaks the layers.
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
# Where SDL's headers may be included: the SDL backend and the browser's side of it.
set(sdl_homes "engine/sdl" "engine/web")

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${src}" "${src}/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${src}/${entry}" AND NOT entry STREQUAL "engine"
     AND NOT "${entry}" IN_LIST BW_FOLDERS)
    string(CONCAT problem "src/${entry}/ is in no layer: declare it in CMakeLists.txt with "
                          "bw_game_folder(${entry} LAYER DEPS...).")
    list(APPEND problems "${problem}")
  endif()
endforeach()
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${src}/engine" "${src}/engine/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${src}/engine/${entry}" AND NOT "${entry}" IN_LIST BW_ENGINE_MODULES)
    string(CONCAT problem "src/engine/${entry}/ is no engine module: declare it in "
                          "CMakeLists.txt with bw_engine_module(${entry} DEPS...).")
    list(APPEND problems "${problem}")
  endif()
endforeach()

# unit_of(OUT PATH): the layer unit a path under src/ belongs to: "engine/MODULE" or the game
# folder ("" for a file at the top of src/ or of src/engine/).
function(unit_of out path)
  set(unit "")
  if(path MATCHES "^engine/([^/]+)/")
    set(unit "engine/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "engine")
    set(unit "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${sources})
  unit_of(folder "${path}")
  get_filename_component(dir "${src}/${path}" DIRECTORY)
  math(EXPR file_count "${file_count} + 1")
  file(STRINGS "${src}/${path}" lines REGEX "^[ \t]*#[ \t]*include([^A-Za-z0-9_].*)?$")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" rest "${line}")
    if(rest MATCHES "^\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      # As the compiler looks: beside the including file first, then in src/.
      if(header MATCHES "^\\.\\.?/" OR EXISTS "${dir}/${header}")
        cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE found)
        cmake_path(IS_PREFIX src "${found}" NORMALIZE inside)
        if(NOT inside)
          string(CONCAT problem "src/${path} includes \"${header}\", which lies outside src/: "
                                "give it a declared folder in src/.")
          list(APPEND problems "${problem}")
          continue()
        endif()
        file(RELATIVE_PATH resolved "${src}" "${found}")
      else()
        set(resolved "${header}")
      endif()
    elseif(rest MATCHES "^<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      unit_of(target "${header}")
      if(header MATCHES "^engine/" OR (target AND "${target}" IN_LIST BW_FOLDERS))
        string(CONCAT problem "src/${path} includes <${header}>: include the project's own "
                              "headers with quotes (\"${header}\"), which the layers check.")
        list(APPEND problems "${problem}")
      elseif(header MATCHES "^SDL" AND NOT folder IN_LIST sdl_homes)
        string(CONCAT problem "src/${path} includes <${header}>: only engine/sdl and engine/web "
                              "include SDL (reach it through the backend's interfaces).")
        list(APPEND problems "${problem}")
      endif()
      continue()
    else()
      string(STRIP "${line}" shown)
      string(CONCAT problem "src/${path} has \"${shown}\": an include must name its header in "
                            "quotes or angle brackets, so that the layers can be checked.")
      list(APPEND problems "${problem}")
      continue()
    endif()

    if(resolved MATCHES "^SDL" AND NOT folder IN_LIST sdl_homes)
      string(CONCAT problem "src/${path} includes \"${header}\": only engine/sdl and engine/web "
                            "include SDL (reach it through the backend's interfaces).")
      list(APPEND problems "${problem}")
      continue()
    endif()
    unit_of(target "${resolved}")
    if(NOT target OR target STREQUAL folder)
      continue()
    endif()

    if(folder MATCHES "^engine/(.*)$")
      set(module "${CMAKE_MATCH_1}")
      if("${target}" IN_LIST BW_FOLDERS)
        string(CONCAT problem "src/${path} includes \"${header}\": the engine includes no "
                              "game folder (give the engine an interface that the game "
                              "implements).")
        list(APPEND problems "${problem}")
      elseif(target MATCHES "^engine/(.*)$")
        set(used "${CMAKE_MATCH_1}")
        list(APPEND edges "${folder} -> ${target}")
        if(NOT "${used}" IN_LIST BW_ENGINE_ALLOWED_${module})
          if(BW_ENGINE_ALLOWED_${module})
            string(REPLACE ";" ", " may "${BW_ENGINE_ALLOWED_${module}}")
          else()
            set(may "no other module")
          endif()
          string(CONCAT problem
                 "src/${path} includes \"${header}\": engine module ${module} links ${may}, not "
                 "${used}. Move the shared part down, or link ${used} in its bw_engine_module "
                 "line if that makes no cycle.")
          list(APPEND problems "${problem}")
        endif()
      endif()
      continue()
    endif()
    if(target MATCHES "^engine/" OR NOT "${target}" IN_LIST BW_FOLDERS)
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
set(units "")
foreach(module ${BW_ENGINE_MODULES})
  list(APPEND units "engine/${module}")
endforeach()
list(APPEND units ${BW_FOLDERS})
foreach(unit ${units})
  set(uses "")
  foreach(edge ${edges})
    if(edge MATCHES "^${unit} -> (.*)$")
      list(APPEND uses "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT uses)
  string(REPLACE ";" " " uses "${uses}")
  if(unit MATCHES "^engine/")
    message(STATUS "  ${unit} -> ${uses}")
  else()
    message(STATUS "  ${BW_LAYER_${unit}}/${unit} -> ${uses}")
  endif()
endforeach()
message(STATUS "${file_count} files, ${folder_count} folders, ${edge_count} folder edges "
               "(${include_count} includes across folders).")

if(problems)
  list(LENGTH problems problem_count)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "${problem_count} break(s) of the layers:\n  ${text}")
endif()
