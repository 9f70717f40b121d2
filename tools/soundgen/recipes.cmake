# bw_soundgen_recipes: the sound recipes, the WAV writer and the clips made from them; used by
# the native generator and linked into the browser build, which synthesises its sounds.
set(dir "${CMAKE_CURRENT_LIST_DIR}")
add_library(bw_soundgen_recipes STATIC "${dir}/sounds.cpp" "${dir}/wav.cpp" "${dir}/clips.cpp")
target_include_directories(bw_soundgen_recipes PUBLIC "${dir}/..")
target_link_libraries(bw_soundgen_recipes PUBLIC bw_audio)
bw_warnings(bw_soundgen_recipes)
