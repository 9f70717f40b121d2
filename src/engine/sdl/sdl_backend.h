// The SDL2 backend: a real window, its renderer, the system's sound device and clipboard.
#pragma once

#include <memory>

#include "engine/audio/mixer.h"
#include "engine/backend/backend.h"
#include "engine/base/log.h"

namespace bw {

// A resizable portrait window (options.width x options.height points, high-DPI aware), its
// renderer, the SDL sound device and the system clipboard. Null, after one error line, when
// no window can be made. The data folder is options.dataDir or defaultDataFolder(); the
// language is options.language or the user's preferred locale.
std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, Log& log, Mixer& mixer);

}  // namespace bw
