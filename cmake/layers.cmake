# The engine's modules and the game's folders in layers. Each module of src/engine/ is declared
# once with the modules it links, each other folder of src/ once with its layer and the folders it
# may include; the declarations build the libraries and write the table that
# cmake/check_layers.cmake holds the sources to.

# bw_engine_layer(NAME MODULES...): records that src/engine/NAME may include the engine modules
# MODULES and whatever they may include. Refuses a module that is not declared yet (that would
# allow a cycle).
function(bw_engine_layer name)
  get_property(modules GLOBAL PROPERTY BW_ENGINE_MODULES)
  if("${name}" IN_LIST modules)
    message(FATAL_ERROR "Engine module ${name} is declared twice.")
  endif()
  set(allowed "")
  foreach(dep ${ARGN})
    if(NOT "${dep}" IN_LIST modules)
      message(FATAL_ERROR "Engine module ${name} uses ${dep}, which is not declared before it: "
                          "declare ${dep} first (a module may only use modules below it).")
    endif()
    get_property(dep_allowed GLOBAL PROPERTY BW_ENGINE_ALLOWED_${dep})
    list(APPEND allowed ${dep} ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL APPEND PROPERTY BW_ENGINE_MODULES ${name})
  set_property(GLOBAL PROPERTY BW_ENGINE_ALLOWED_${name} ${allowed})
endfunction()

# bw_layers(LAYER...): the layers, bottom first.
function(bw_layers)
  set_property(GLOBAL PROPERTY BW_LAYERS ${ARGN})
endfunction()

# bw_folder_layer(NAME LAYER DEPS...): records that src/NAME belongs to LAYER and may include the
# DEPS folders and whatever they may include. Refuses a dependency that is not declared yet (that
# would allow a cycle) or that lies in a higher layer.
function(bw_folder_layer name layer)
  get_property(layers GLOBAL PROPERTY BW_LAYERS)
  get_property(folders GLOBAL PROPERTY BW_FOLDERS)
  list(FIND layers "${layer}" rank)
  if(rank LESS 0)
    message(FATAL_ERROR "Folder ${name}: \"${layer}\" is not a layer (${layers}).")
  endif()
  if("${name}" IN_LIST folders)
    message(FATAL_ERROR "Folder ${name} is declared twice.")
  endif()
  set(allowed "")
  foreach(dep ${ARGN})
    if(NOT "${dep}" IN_LIST folders)
      message(FATAL_ERROR "Folder ${name} depends on ${dep}, which is not declared before it: "
                          "declare ${dep} first (a folder may only use folders below it).")
    endif()
    get_property(dep_rank GLOBAL PROPERTY BW_FOLDER_RANK_${dep})
    if(dep_rank GREATER rank)
      message(FATAL_ERROR "Folder ${name} (layer ${layer}) depends on ${dep}, which lies in a "
                          "higher layer.")
    endif()
    get_property(dep_allowed GLOBAL PROPERTY BW_FOLDER_ALLOWED_${dep})
    list(APPEND allowed ${dep} ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL APPEND PROPERTY BW_FOLDERS ${name})
  set_property(GLOBAL PROPERTY BW_FOLDER_LAYER_${name} ${layer})
  set_property(GLOBAL PROPERTY BW_FOLDER_RANK_${name} ${rank})
  set_property(GLOBAL PROPERTY BW_FOLDER_DEPS_${name} ${ARGN})
  set_property(GLOBAL PROPERTY BW_FOLDER_ALLOWED_${name} ${allowed})
endfunction()

# bw_game_folder(NAME LAYER DEPS...): bw_folder_layer, and src/NAME/*.cpp as bw_game_NAME,
# linking the engine and bw_game_DEP for each dependency. Adds it to BW_GAME_LIBRARIES.
function(bw_game_folder name layer)
  bw_folder_layer(${name} ${layer} ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp")
  if(NOT srcs)
    message(FATAL_ERROR "Folder src/${name} has no .cpp files to build.")
  endif()
  set(deps "")
  foreach(dep ${ARGN})
    list(APPEND deps bw_game_${dep})
  endforeach()
  add_library(bw_game_${name} STATIC ${srcs})
  target_link_libraries(bw_game_${name} PUBLIC bw_engine pugixml::pugixml ${deps})
  bw_warnings(bw_game_${name})
  set(BW_GAME_LIBRARIES ${BW_GAME_LIBRARIES} bw_game_${name} PARENT_SCOPE)
endfunction()

# bw_layer_check_test(NAME): writes the table of the declared modules and folders and adds the test NAME that
# checks every #include of src/ against it.
function(bw_layer_check_test test_name)
  get_property(layers GLOBAL PROPERTY BW_LAYERS)
  get_property(folders GLOBAL PROPERTY BW_FOLDERS)
  get_property(modules GLOBAL PROPERTY BW_ENGINE_MODULES)
  set(table "# Written by CMakeLists.txt (bw_engine_layer, bw_folder_layer): the engine's modules "
            "and the game's folders with their layers.\n")
  string(APPEND table "set(BW_LAYERS \"${layers}\")\nset(BW_FOLDERS \"${folders}\")\n"
                      "set(BW_ENGINE_MODULES \"${modules}\")\n")
  foreach(module ${modules})
    get_property(allowed GLOBAL PROPERTY BW_ENGINE_ALLOWED_${module})
    string(APPEND table "set(BW_ENGINE_ALLOWED_${module} \"${allowed}\")\n")
  endforeach()
  foreach(folder ${folders})
    get_property(layer GLOBAL PROPERTY BW_FOLDER_LAYER_${folder})
    get_property(deps GLOBAL PROPERTY BW_FOLDER_DEPS_${folder})
    get_property(allowed GLOBAL PROPERTY BW_FOLDER_ALLOWED_${folder})
    string(APPEND table "set(BW_LAYER_${folder} \"${layer}\")\n"
                        "set(BW_DEPS_${folder} \"${deps}\")\n"
                        "set(BW_ALLOWED_${folder} \"${allowed}\")\n")
  endforeach()
  set(file "${CMAKE_BINARY_DIR}/game_layers.cmake")
  file(WRITE "${file}" "${table}")
  add_test(NAME ${test_name}
           COMMAND "${CMAKE_COMMAND}" -DBW_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DBW_LAYER_TABLE=${file}
                   -P "${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake")
endfunction()
