# The browser build, configured with Debian's emscripten (emcmake cmake ... -DBW_WEB_PREFIX=DIR).
# The libraries come from web/build_libs.sh's prefix. The sounds are synthesised in the browser
# when first played (the recipes are linked in), so the page carries no sound files; the faces
# are cut down to the characters of the game's texts. Two programs are linked from the same
# code: brindlewick.html for the page and brindlewick-node.js, which runs the automation scripts
# under node with the machine's files.
set(BW_WEB_PREFIX "" CACHE PATH "The prefix web/build_libs.sh built the libraries into")
if(NOT BW_WEB_PREFIX OR NOT EXISTS "${BW_WEB_PREFIX}/lib/pkgconfig/sdl2.pc" OR
   NOT EXISTS "${BW_WEB_PREFIX}/lib/pkgconfig/libunibreak.pc")
  message(FATAL_ERROR "The browser build needs -DBW_WEB_PREFIX=DIR, a prefix made by "
                      "web/build_libs.sh (./dev web does both).")
endif()
# Where the native build keeps its generated assets; the browser build makes its sounds itself
# and only names this folder as the one a sound file would come from.
set(BW_WEB_SOUNDS_FROM "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH
    "The native build's generated assets")
set(BW_WEB_FONT_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "The main face, cut down for the page (Debian's fonts-dejavu-core)")
set(BW_WEB_FALLBACK_SOURCE "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf" CACHE
    FILEPATH "The face of the characters the main one lacks (Debian's fonts-droid-fallback)")
foreach(face "${BW_WEB_FONT_SOURCE}" "${BW_WEB_FALLBACK_SOURCE}")
  if(NOT EXISTS "${face}")
    message(FATAL_ERROR "The font ${face} is missing (Debian packages fonts-dejavu-core and "
                        "fonts-droid-fallback).")
  endif()
endforeach()
# Debian's python3 with fonttools (python3-fonttools), not another one earlier on the PATH.
find_program(BW_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(BW_WEB_PYTHON python3)
set(BW_WEB_FONT_FILE "${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf")
set(BW_WEB_FALLBACK_FONT_FILE "${CMAKE_BINARY_DIR}/fonts/DroidSansFallback.ttf")

list(PREPEND CMAKE_FIND_ROOT_PATH "${BW_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${BW_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${BW_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Exceptions are off in emscripten unless asked for; the game's code uses them, as WebAssembly's
# own (every call that may throw would otherwise go out to a JavaScript wrapper and back, and
# the code would be larger). The routines hand over from one coroutine to the next in a tail
# call (symmetric transfer), which needs WebAssembly's tail calls (Chromium 112, Firefox 121,
# Safari 18.2, node 20; each has the exceptions already).
add_compile_options(-fwasm-exceptions -mtail-call)
add_link_options(-fwasm-exceptions -mtail-call)

# Called once the targets exist: links the page and the node program from bw_all.
function(bw_web_programs)
  set(web "${CMAKE_SOURCE_DIR}/web")
  set(common -sALLOW_MEMORY_GROWTH=1
             "-sEXPORTED_FUNCTIONS=_main,_bw_web_probe_finish,_free")

  # The sounds are made in the browser from the recipes the native generator uses.
  target_compile_definitions(bw_app PRIVATE BW_SYNTHESISED_SOUNDS)
  target_compile_definitions(bw_backend PRIVATE
                             BW_WEB_FALLBACK_FONT_FILE="${BW_WEB_FALLBACK_FONT_FILE}")

  # The faces, with the characters of every text the game shows (XML texts and tables, and the
  # built-in tables in the sources).
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS "${BW_ASSET_DIR}/texts/*" "${BW_ASSET_DIR}/content/*"
       "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h")
  add_custom_command(
    OUTPUT "${BW_WEB_FONT_FILE}" "${BW_WEB_FALLBACK_FONT_FILE}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND "${BW_WEB_PYTHON}" "${web}/subset_fonts.py" "${BW_WEB_FONT_SOURCE}"
            "${BW_WEB_FALLBACK_SOURCE}" "${BW_WEB_FONT_FILE}" "${BW_WEB_FALLBACK_FONT_FILE}"
            "${BW_ASSET_DIR}/texts" "${BW_ASSET_DIR}/content" "${CMAKE_SOURCE_DIR}/src"
    DEPENDS "${web}/subset_fonts.py" "${BW_WEB_FONT_SOURCE}" "${BW_WEB_FALLBACK_SOURCE}" ${texts}
    COMMENT "Cutting the faces down to the game's characters"
    VERBATIM)
  add_custom_target(bw_web_fonts DEPENDS "${BW_WEB_FONT_FILE}" "${BW_WEB_FALLBACK_FONT_FILE}")

  # The privacy policy page, beside the game's page: the game opens it by its relative address.
  include("${CMAKE_SOURCE_DIR}/tools/policy_page/rules.cmake")
  bw_policy_page("${CMAKE_BINARY_DIR}/privacy.html" bw_web_policy_page)

  add_executable(brindlewick_web src/app/main.cpp)
  add_dependencies(brindlewick_web bw_web_fonts bw_web_policy_page)
  target_link_libraries(brindlewick_web PRIVATE bw_all)
  bw_warnings(brindlewick_web)
  set_target_properties(brindlewick_web PROPERTIES OUTPUT_NAME brindlewick SUFFIX ".html")
  # The data is packed at the paths the code was built with, so the page and the node program
  # (which reads the machine's files) find it alike.
  target_link_options(brindlewick_web PRIVATE ${common}
    -lidbfs.js -sMINIFY_HTML=0 -sFORCE_FILESYSTEM=1
    # The page makes the drawing context as it loads (web/shell.html).
    -sGL_PREINITIALIZED_CONTEXT=1
    # SDL's sound reaches these from its inline scripts; a file keeps make away from the '$'.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=callMain"
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js"
    "--preload-file=${BW_ASSET_DIR}@${BW_ASSET_DIR}"
    "--preload-file=${BW_WEB_FONT_FILE}@${BW_WEB_FONT_FILE}"
    "--preload-file=${BW_WEB_FALLBACK_FONT_FILE}@${BW_WEB_FALLBACK_FONT_FILE}")
  # The packed files are read at link time, so editing one must link the page again; the glob
  # is redone at each build, so an added or removed file does too.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${BW_ASSET_DIR}/*")
  set_property(TARGET brindlewick_web APPEND PROPERTY LINK_DEPENDS
               "${web}/shell.html" "${web}/pre.js" "${web}/library_funcs.json"
               "${BW_WEB_FONT_FILE}" "${BW_WEB_FALLBACK_FONT_FILE}" ${packed})

  add_executable(brindlewick_node src/app/main.cpp)
  target_link_libraries(brindlewick_node PRIVATE bw_all)
  bw_warnings(brindlewick_node)
  set_target_properties(brindlewick_node PROPERTIES OUTPUT_NAME brindlewick-node SUFFIX ".js")
  target_link_options(brindlewick_node PRIVATE ${common}
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 "--pre-js=${web}/node_pre.js")
  # It packs no data: NODERAWFS reads the machine's files when it runs.
  set_property(TARGET brindlewick_node APPEND PROPERTY LINK_DEPENDS "${web}/node_pre.js")
endfunction()
