// The browser side of engine/backend/host.h. The page (web/shell.html) mounts the data folder on
// the browser's storage before the game starts; everything here goes through the page's
// scripting and returns at once, since a browser's main thread may never wait.
#include <emscripten.h>

#include <cctype>

#include "engine/backend/host.h"
#include "engine/platform/url_opener.h"
#include "engine/sdl/ttf_fonts.h"

namespace bw {

namespace fs = std::filesystem;

// clang-format off
EM_JS(int, bw_web_has_page, (), { return typeof window !== 'undefined' ? 1 : 0; });

EM_JS(void, bw_web_copy_text, (const char* text), {
    const value = UTF8ToString(text);
    const fallback = function() {
        const area = document.createElement('textarea');
        area.value = value;
        area.setAttribute('readonly', 'readonly');
        area.style.position = 'fixed';
        area.style.opacity = '0';
        document.body.appendChild(area);
        area.select();
        try { document.execCommand('copy'); } catch (e) {}
        document.body.removeChild(area);
    };
    if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(value).catch(fallback);
    else
        fallback();
});

// Copies the data folder into the browser's storage; a write during a copy queues one more.
EM_JS(void, bw_web_sync_storage, (), {
    if (!Module.bwStorageReady) return;
    const store = Module.bwStorageSync || (Module.bwStorageSync = { busy: false, again: false });
    if (store.busy) { store.again = true; return; }
    store.busy = true;
    const run = function() {
        FS.syncfs(false, function(error) {
            if (error) console.error("Brindlewick: the settings could not be saved in the browser's storage (" + error + ').');
            if (store.again) { store.again = false; run(); } else { store.busy = false; }
        });
    };
    run();
});

EM_JS(int, bw_web_download, (const char* path, const char* name), {
    try {
        const bytes = FS.readFile(UTF8ToString(path));
        const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = UTF8ToString(name);
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, bw_web_open_tab, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener');
});

// A probe is a no-cors fetch: any answer means the host is reachable. `request` is handed back
// to bw_web_probe_finish, which owns it from then on.
EM_JS(void, bw_web_probe, (const char* url, void* request, int timeoutMs), {
    const finish = function(error) {
        const text = allocateUTF8(error);
        Module._bw_web_probe_finish(request, text);
        _free(text);
    };
    if (typeof fetch !== 'function') { finish('no network'); return; }
    const control = typeof AbortController === 'function' ? new AbortController() : null;
    const timer = setTimeout(function() { if (control) control.abort(); }, timeoutMs);
    fetch(UTF8ToString(url), { mode: 'no-cors', cache: 'no-store', signal: control ? control.signal : undefined })
        .then(function() { clearTimeout(timer); finish(""); },
              function(e) { clearTimeout(timer); finish(e && e.name === 'AbortError' ? 'timed out' : 'the request failed'); });
});

// The page's safe area in canvas pixels, written to out[4] (top, right, bottom, left): the
// page's probe element takes its padding from the --bw-safe-* variables. One style read a frame.
EM_JS(void, bw_web_safe_insets, (float* out), {
  var probe = document.getElementById('bw-safe-area');
  var canvas = Module.canvas;
  var sides = [0, 0, 0, 0];
  if (probe && canvas && canvas.clientWidth) {
    var style = getComputedStyle(probe);
    var scale = canvas.width / canvas.clientWidth;
    sides = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft]
        .map(function (css) { return (parseFloat(css) || 0) * scale; });
  }
  HEAPF32.set(sides, out >> 2);
});

// The page's view of the game's progress, for its tests and benchmarks: the frames run, when
// the first one was done (ms since the page was opened) and the time spent in them, with the
// frames held while their textures were made (those count as work, not as frames). The page's
// onFirstFrame runs once the first frame is up, for what may wait until the game shows.
EM_JS(void, bw_web_frame_done, (double ms, bool held), {
    Module.bwFrameMs = (Module.bwFrameMs || 0) + ms;
    if (held) return;
    const first = !Module.bwFrames;
    if (first) Module.bwFirstFrame = performance.now();
    Module.bwFrames = (Module.bwFrames || 0) + 1;
    if (first && typeof Module.onFirstFrame === 'function') setTimeout(Module.onFirstFrame, 0);
});

EM_JS(void, bw_web_game_ended, (), {
    if (typeof Module.onGameEnded === 'function') Module.onGameEnded();
});
// clang-format on

// The bundled faces, packed into the page's data at the paths they were built at: DejaVu Sans
// and the fallback face for the Chinese and Japanese characters it lacks, each cut down to the
// characters of the game's texts.
std::optional<fs::path> findFontFile(const std::string& family) {
    fs::path file;
    if (family == "DejaVu Sans")
        file = BW_WEB_FONT_FILE;
    else if (family == TtfFonts::kFallbackFamily)
        file = BW_WEB_FALLBACK_FONT_FILE;
    else
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

namespace {

// The page's clipboard can only be written; what the game put there last is read back.
class WebClipboard final : public Clipboard {
  public:
    std::string text() const override { return text_; }
    void setText(std::string_view text) override {
        text_ = text;
        if (bw_web_has_page()) bw_web_copy_text(text_.c_str());
    }

  private:
    std::string text_;
};

class FetchWebProbe final : public WebProbe {
  public:
    std::shared_ptr<ProbeRequest> send(std::string_view url) override {
        auto request = std::make_shared<ProbeRequest>(std::string(url));
        std::string scheme(url.substr(0, url.find(':')));
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (checkUrl(url) != UrlVerdict::Accepted || (scheme != "http" && scheme != "https")) {
            request->finish("only http and https addresses can be probed");
            return request;
        }
        // The page holds a reference until it answers.
        auto held = std::make_unique<std::shared_ptr<ProbeRequest>>(request);
        bw_web_probe(request->url().c_str(), held.release(), kTimeoutMs);
        return request;
    }

    static constexpr int kTimeoutMs = 3000;
};

// The ms a frame spends making new textures: four times that (a phone's slower CPU) stays
// under the 50 ms at which a task holds up a tap.
constexpr double kLoadBudgetMs = 10;

// The page's one main loop: whether the renderer held the frame being run (frameHeld), and
// whether the loop runs at once rather than at the display's refresh.
bool frameWasHeld = false;
bool loopImmediate = false;

// The browser's main loop owns the frame function from runFrameLoop until the game ends. A
// held frame showed nothing new: the next one runs at once, to go on making its textures.
void frameTick(void* frame) {
    auto& run = *static_cast<std::function<bool()>*>(frame);
    const double start = emscripten_get_now();
    frameWasHeld = false;
    if (run()) {
        const bool held = frameWasHeld;
        if (held != loopImmediate) {
            emscripten_set_main_loop_timing(held ? EM_TIMING_SETIMMEDIATE : EM_TIMING_RAF,
                                            held ? 0 : 1);
            loopImmediate = held;
        }
        bw_web_frame_done(emscripten_get_now() - start, held);
        return;
    }
    emscripten_cancel_main_loop();
    std::unique_ptr<std::function<bool()>> done(static_cast<std::function<bool()>*>(frame));
    bw_web_game_ended();
}

}  // namespace

namespace host {

std::unique_ptr<Clipboard> makeClipboard() {
    return std::make_unique<WebClipboard>();
}

fs::path dataFolder() {
    return "/data";
}

std::optional<fs::path> windowStateFile() {
    return std::nullopt;
}

std::function<void()> settingsWritten(Log&) {
    return [] { bw_web_sync_storage(); };
}

std::function<std::optional<bool>(const fs::path&)> pictureDelivery(Log& log) {
    return [&log](const fs::path& picture) -> std::optional<bool> {
        if (!bw_web_has_page()) return std::nullopt;
        const std::string name = picture.filename().string();
        if (!bw_web_download(picture.string().c_str(), name.c_str())) {
            log.error("The picture " + picture.string() + " could not be offered as a download.");
            return false;
        }
        return true;
    };
}

std::unique_ptr<UrlOpener> makeUrlOpener(Log& log) {
    return std::make_unique<BrowserUrlOpener>(log, [](const std::string& url) {
        if (!bw_web_has_page()) return false;
        // With noopener the page learns nothing back, not even a blocked pop-up.
        bw_web_open_tab(url.c_str());
        return true;
    });
}

EdgeInsets safeAreaInsets() {
    if (!bw_web_has_page()) return {};
    float sides[4] = {};
    bw_web_safe_insets(sides);
    return {sides[0], sides[1], sides[2], sides[3]};
}

std::unique_ptr<WebProbe> makeWebProbe() {
    return std::make_unique<FetchWebProbe>();
}

void configureRenderer(RendererOptions& options) {
    if (!bw_web_has_page()) return;
    if (!options.pictureCacheDir) options.pictureCacheDir = fs::path();
    options.windowKeepsFrame = true;
    options.loadBudgetMs = kLoadBudgetMs;
}

void frameHeld() {
    frameWasHeld = true;
}

bool soundWaitsForInput() {
    return bw_web_has_page();
}

void prepareProcess() {}

void endProcess(int code) {
    static_cast<void>(code);  // a page is not a process to end: the caller returns
}

void runFrameLoop(std::function<bool()> frame) {
    // The browser's frame rate. This call does not return: it unwinds the stack, whose memory
    // the next frames then reuse, so the function is moved to the heap and handed to the loop.
    auto held = std::make_unique<std::function<bool()>>(std::move(frame));
    emscripten_set_main_loop_arg(frameTick, held.release(), 0, 1);
}

}  // namespace host

}  // namespace bw

// The page's answer to a probe; takes back the reference bw_web_probe handed out.
extern "C" EMSCRIPTEN_KEEPALIVE void bw_web_probe_finish(void* request, const char* error) {
    std::unique_ptr<std::shared_ptr<bw::ProbeRequest>> held(
        static_cast<std::shared_ptr<bw::ProbeRequest>*>(request));
    (*held)->finish(error ? error : "");
}
