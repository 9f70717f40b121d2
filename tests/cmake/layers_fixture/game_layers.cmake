# A two-folder tree for the layer check's own test: low below high.
set(BW_LAYERS "vocabulary;components")
set(BW_FOLDERS "low;high")
set(BW_LAYER_low "vocabulary")
set(BW_DEPS_low "")
set(BW_ALLOWED_low "")
set(BW_LAYER_high "components")
set(BW_DEPS_high "low")
set(BW_ALLOWED_high "low")
