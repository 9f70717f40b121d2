# A small tree for the layer check's own test: two game folders, low below high, and three engine
# modules, core below ui, and the SDL backend over both.
set(BW_LAYERS "vocabulary;components")
set(BW_FOLDERS "low;high")
set(BW_ENGINE_MODULES "core;ui;sdl")
set(BW_ENGINE_ALLOWED_core "")
set(BW_ENGINE_ALLOWED_ui "core")
set(BW_ENGINE_ALLOWED_sdl "ui;core")
set(BW_LAYER_low "vocabulary")
set(BW_DEPS_low "")
set(BW_ALLOWED_low "")
set(BW_LAYER_high "components")
set(BW_DEPS_high "low")
set(BW_ALLOWED_high "low")
