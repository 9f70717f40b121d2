// Costs of the game scene: a frame's update with the machine running and ten splashes in the
// air (over a renderer that draws nothing), a software-rendered animated frame at 540x960 beside
// SDL alone replaying the same frames' draw lists with the same renderer and the same skips, the
// time from process start to the first rendered game frame, and the peak memory of a minute of
// play.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/game_play.h"
#include "common/summary.h"
#include "engine/audio/audio_source.h"
#include "engine/base/time.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/share_sheet.h"
#include "engine/sdl/picture_surface.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/sdl/ttf_fonts.h"
#include "engine/ui/textures.h"
#include "engine/ui/ui_system.h"
#include "game/machine.h"
#include "game/manager.h"
#include "scenes/game_scenes.h"

namespace {

using bw::bench::keepPlaying;
using bw::bench::startMachine;

namespace fs = std::filesystem;

void BM_GameUpdate(benchmark::State& state) {
    bw::Log log([](bw::LogLevel, std::string_view) {});
    bw::Mixer mixer(48000, log);
    bw::Prefs prefs = bw::Prefs::inMemory(log);
    bw::ClipCache clips(log);
    bw::FakeRewardedVideoSdk rewarded;
    bw::FakeShareSheet share;
    bw::NullRenderer render = bw::bench::nullPhoneScreen();
    bw::InputQueue input;
    bw::Engine engine(log, 1);
    engine.services().provide<bw::Mixer>(mixer);
    engine.services().provide<bw::Prefs>(prefs);
    engine.services().provide<bw::ClipCache>(clips);
    engine.services().provide<bw::RewardedVideoSdk>(rewarded);
    engine.services().provide<bw::ShareSheet>(share);
    {
        bw::UiSystem ui(engine, render, input);
        if (!bw::registerGameScenes(engine.scenes())) {
            state.SkipWithError("the content tables do not load");
            return;
        }
        engine.scenes().loadSceneNow(bw::kGameSceneIndex);
        for (int i = 0; i < 10; ++i)
            engine.frame(bw::kFixedStep);
        startMachine(engine);
        for (int i = 0; i < 30; ++i) {
            keepPlaying(engine);
            engine.frame(bw::kFixedStep);
        }

        std::int64_t frames = 0;
        double total = 0;
        for (auto _ : state) {
            keepPlaying(engine);
            const auto begin = std::chrono::steady_clock::now();
            engine.frame(bw::kFixedStep);
            total +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            ++frames;
        }
        bw::bench::report("game.update", total / static_cast<double>(frames), "ms");
        for (auto* roots : {&engine.sceneRoots(), &engine.survivorRoots()})
            while (!roots->empty())
                engine.destroyImmediate(*roots->back());
    }
}
BENCHMARK(BM_GameUpdate)->Unit(benchmark::kMicrosecond);

// SDL alone drawing `lists` with the same software renderer at 540x960 as the headless game:
// each upright quad in one colour showing a whole texture as a copy (SDL_RenderCopyF with the
// colour as its modulation, its fastest textured quad; unblended when the texture and the colour
// are opaque), anything else as triangles with SDL_RenderGeometry. It skips what the game's
// renderer skips: a list equal to the one drawn before it, and whatever lies under the last
// opaque quad that covers the whole target (the clear included). Ms per list, over five rounds.
// The textures hold the same pixels as the game's (pictures rasterised at the size asked for,
// text runs drawn by the same face), made before the clock starts.
constexpr int kReplayWidth = 540, kReplayHeight = 960;

Uint8 toByte(float c) {
    return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Whether the quad of indices k[0..5], written (a, b, c), (a, c, d), is upright in one colour
// and shows its whole texture the right way round (any texture coordinates when `untextured`);
// then its rectangle and colour.
bool asCopy(const std::vector<SDL_Vertex>& v, const int* k, SDL_FRect& rect, SDL_Color& color,
            bool untextured = false) {
    if (k[3] != k[0] || k[4] != k[2]) return false;
    const SDL_Vertex& a = v[static_cast<std::size_t>(k[0])];
    const SDL_Vertex& b = v[static_cast<std::size_t>(k[1])];
    const SDL_Vertex& c = v[static_cast<std::size_t>(k[2])];
    const SDL_Vertex& d = v[static_cast<std::size_t>(k[5])];
    auto same = [](SDL_Color x, SDL_Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    if (!same(a.color, b.color) || !same(a.color, c.color) || !same(a.color, d.color)) return false;
    // Corners bottom-left, bottom-right, top-right, top-left, with texture y down.
    if (a.position.y != b.position.y || c.position.y != d.position.y ||
        a.position.x != d.position.x || b.position.x != c.position.x)
        return false;
    if (!untextured &&
        (a.tex_coord.x != 0 || a.tex_coord.y != 1 || c.tex_coord.x != 1 || c.tex_coord.y != 0))
        return false;
    rect = {a.position.x, c.position.y, c.position.x - a.position.x, a.position.y - c.position.y};
    color = a.color;
    return rect.w > 0 && rect.h > 0;
}

struct ReplayTexture {
    bw::sdl::TexturePtr texture;
    bool opaque = false;
};

double replayDrawLists(const std::vector<bw::DrawList>& lists, const bw::TextureRegistry& registry,
                       bw::Log& log) {
    bw::sdl::SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, kReplayWidth, kReplayHeight, 32,
                                                              SDL_PIXELFORMAT_ARGB8888));
    if (!target) return -1;
    bw::sdl::RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    if (!renderer) return -1;
    const auto fonts = bw::TtfFonts::open(log);
    std::map<bw::TextureId, ReplayTexture> textures;
    for (const bw::DrawList& list : lists)
        for (const bw::DrawCommand& cmd : list.commands) {
            if (cmd.texture == bw::kNoTexture || textures.count(cmd.texture)) continue;
            const bw::TextureSource* source = registry.source(cmd.texture);
            bw::sdl::SurfacePtr pixels;
            std::string error;
            const bool picture = source && source->kind == bw::TextureSource::Kind::Picture;
            if (picture)
                pixels = bw::sdl::loadPictureSurface(fs::path(BW_ASSET_DIR "/art") / source->path,
                                                     source->width, source->height, error);
            else if (source && source->kind == bw::TextureSource::Kind::Text && fonts)
                pixels = fonts->render(source->path, source->fontPx);
            ReplayTexture& t = textures[cmd.texture];
            t.texture.reset(pixels ? SDL_CreateTextureFromSurface(renderer.get(), pixels.get())
                                   : nullptr);
            t.opaque = picture && pixels && bw::sdl::surfaceOpaque(*pixels);
            if (t.texture) SDL_SetTextureBlendMode(t.texture.get(), SDL_BLENDMODE_BLEND);
        }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const bw::DrawList* previous = nullptr;
    auto draw = [&](const bw::DrawList& list) {
        if (previous && list.sameGeometry(*previous)) return;  // the pixels are already there
        previous = &list;
        vertices.resize(list.vertices.size());
        for (std::size_t i = 0; i < list.vertices.size(); ++i) {
            const bw::DrawVertex& v = list.vertices[i];
            vertices[i] = {
                {v.position.x, kReplayHeight - v.position.y},
                {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)},
                {v.uv.x, v.uv.y}};
        }
        indices.assign(list.indices.begin(), list.indices.end());
        // The last quad that covers the whole target opaquely: drawing starts there.
        std::size_t fromCommand = 0;
        std::uint32_t fromQuad = 0;
        bool covered = false;
        for (std::size_t c = list.commands.size(); c-- > 0 && !covered;) {
            const bw::DrawCommand& cmd = list.commands[c];
            const auto found = textures.find(cmd.texture);
            const bool opaqueTexture =
                cmd.texture == bw::kNoTexture || (found != textures.end() && found->second.opaque);
            if (!opaqueTexture) continue;
            for (std::uint32_t q = cmd.indexCount / 6 * 6; q >= 6 && !covered; q -= 6) {
                SDL_FRect rect{};
                SDL_Color color{};
                const int* k = indices.data() + cmd.firstIndex + q - 6;
                if (asCopy(vertices, k, rect, color, cmd.texture == bw::kNoTexture) &&
                    color.a == 255 && rect.x <= 0 && rect.y <= 0 &&
                    rect.x + rect.w >= kReplayWidth && rect.y + rect.h >= kReplayHeight) {
                    covered = true;
                    fromCommand = c;
                    fromQuad = q - 6;
                }
            }
        }
        if (!covered) {
            const bw::Color clear = list.clearColor;
            SDL_SetRenderDrawColor(renderer.get(), toByte(clear.r), toByte(clear.g),
                                   toByte(clear.b), 255);
            SDL_RenderClear(renderer.get());
        }
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
        for (std::size_t c = fromCommand; c < list.commands.size(); ++c) {
            const bw::DrawCommand& cmd = list.commands[c];
            SDL_Texture* texture = nullptr;
            bool opaque = false;
            if (cmd.texture != bw::kNoTexture) {
                const ReplayTexture& t = textures[cmd.texture];
                texture = t.texture.get();
                opaque = t.opaque;
            }
            for (std::uint32_t q = c == fromCommand ? fromQuad : 0; q < cmd.indexCount; q += 6) {
                const int* k = indices.data() + cmd.firstIndex + q;
                SDL_FRect rect{};
                SDL_Color color{};
                if (texture && q + 6 <= cmd.indexCount && asCopy(vertices, k, rect, color)) {
                    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
                    SDL_SetTextureAlphaMod(texture, color.a);
                    SDL_SetTextureBlendMode(texture, opaque && color.a == 255
                                                         ? SDL_BLENDMODE_NONE
                                                         : SDL_BLENDMODE_BLEND);
                    SDL_RenderCopyF(renderer.get(), texture, nullptr, &rect);
                } else {
                    SDL_RenderGeometry(renderer.get(), texture, vertices.data(),
                                       static_cast<int>(vertices.size()), k,
                                       static_cast<int>(std::min(6u, cmd.indexCount - q)));
                }
            }
        }
        SDL_RenderFlush(renderer.get());
    };
    for (const bw::DrawList& list : lists)
        draw(list);  // the first round warms SDL's caches
    constexpr int kRounds = 5;
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        previous = nullptr;  // each round starts from another frame's pixels
        for (const bw::DrawList& list : lists)
            draw(list);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return ms / static_cast<double>(kRounds * lists.size());
}

void BM_GameRender(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / "bw-bench-game";
    bw::Log log([](bw::LogLevel, std::string_view) {});
    auto app = bw::bench::startApp(log, data, bw::kGameSceneIndex);
    if (!app) {
        state.SkipWithError("the headless app could not start");
        return;
    }
    for (int i = 0; i < 10; ++i)
        app->frame();  // pictures and text rasterised into the cache
    startMachine(app->engine());

    std::int64_t frames = 0;
    double total = 0;
    for (auto _ : state) {
        keepPlaying(app->engine());
        const auto begin = std::chrono::steady_clock::now();
        app->frame();  // every frame moves: the machine shakes, splashes fall, the clock runs
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
        ++frames;
    }
    const double perFrame = total / static_cast<double>(frames);
    bw::bench::report("game.render", perFrame, "ms");

    // The floor: the draw lists of the next second of play, replayed by SDL alone.
    std::vector<bw::DrawList> lists;
    for (int i = 0; i < 60; ++i) {
        keepPlaying(app->engine());
        app->frame();
        lists.push_back(app->ui().drawList());
    }
    const double replay = replayDrawLists(lists, app->ui().textures(), log);
    if (replay > 0) {
        bw::bench::report("game.render_replay", replay, "ms");
        bw::bench::report("game.render_over_replay", perFrame / replay, "x");
    }
    app.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_GameRender)->Unit(benchmark::kMillisecond);

// Runs the game binary headless on a script in a fresh data folder; the wall time in ms, and
// the child's peak resident set in MB through `rssMb`.
double runGame(const std::string& script, double* rssMb = nullptr) {
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "play.script";
    std::ofstream(file) << script;
    const std::string dataDir = (dir / "data").string();
    const std::string scriptPath = file.string();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        return -1;
    }
    if (child == 0) {
        const char* argv[] = {
            BW_APP_BINARY,   "--headless", "--seed",           "1",    "--scene", "3", "--data-dir",
            dataDir.c_str(), "--script",   scriptPath.c_str(), nullptr};
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(BW_APP_BINARY, const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (rssMb) *rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Process start to the first rendered frame of the game scene: the whole run of a script that
// renders one frame and checks it, so the figure is an upper bound (it includes the exit).
void BM_StartGame(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        const double ms = runGame("frames 1\nexpect @Manager.mainScreen == false\n");
        if (ms < 0) {
            state.SkipWithError("the game did not start");
            return;
        }
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    bw::bench::report("start.game", runs[runs.size() / 2], "ms");
}
BENCHMARK(BM_StartGame)->Iterations(7)->Unit(benchmark::kMillisecond);

// A minute of play.
const std::string kGameMinuteScript = bw::bench::strokesAndPanelScript(60, 70);

void BM_RssGame(benchmark::State& state) {
    for (auto _ : state) {
        double rss = 0;
        const double ms = runGame(kGameMinuteScript, &rss);
        if (ms < 0) {
            state.SkipWithError("the minute of play failed");
            return;
        }
        bw::bench::report("rss.game", rss, "MB");
    }
}
BENCHMARK(BM_RssGame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
