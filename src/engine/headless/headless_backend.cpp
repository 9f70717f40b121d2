/*
 * Joins an offscreen renderer, simulated window state and buffered sound into one backend for the
 * frame loop. Posted input waits in pending_ until pumpEvents() hands it over, while frameDelta()
 * moves the sound on by one fixed step. The renderer and screen are missing until create() adds
 * them after construction.
 */
#include "engine/headless/headless_backend.h"

namespace bw {

HeadlessBackend::HeadlessBackend(const BackendOptions& options, Log& log, Mixer& mixer)
    : step_(options.fixedStep > 0 ? options.fixedStep : kFixedStep),
      window_(mixer),
      audio_(mixer),
      language_(options.language.value_or(SystemLanguage::English)),
      dataFolder_(options.dataDir ? *options.dataDir : defaultDataFolder()),
      shareSheet_(clipboard_, log, {}, knownHomeFolder(log)) {}

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const BackendOptions& options, Log& log,
                                                         Mixer& mixer) {
    std::unique_ptr<HeadlessBackend> backend(new HeadlessBackend(options, log, mixer));
    const int w = options.width > 0 ? options.width : 540;
    const int h = options.height > 0 ? options.height : 960;
    RendererOptions drawing = options.renderer;
    if (!drawing.pictureCacheDir) drawing.pictureCacheDir = defaultPictureCacheFolder();
    backend->renderer_ = Renderer::createOffscreen(w, h, log, drawing);
    // render() and screen() dereference their pointers unchecked, so a backend without a renderer
    // must not be handed out.
    if (!backend->renderer_) return nullptr;
    backend->screen_ = std::make_unique<RenderScreen>(*backend->renderer_, std::nullopt);
    return backend;
}

bool HeadlessBackend::pumpEvents(InputQueue& queue) {
    // Appending keeps events already queued ahead of these; clearing afterwards delivers each one
    // once.
    queue.pointers.insert(queue.pointers.end(), pending_.pointers.begin(), pending_.pointers.end());
    queue.keys.insert(queue.keys.end(), pending_.keys.begin(), pending_.keys.end());
    pending_.clear();
    return !quit_;
}

float HeadlessBackend::frameDelta() {
    // Returning before the counter and the mixer move means paused calls add neither frames nor
    // sound.
    if (window_.paused()) return 0.0f;
    ++frames_;
    audio_.advance(step_);
    return step_;
}

}  // namespace bw
