#include "app/app.h"

#include <chrono>
#include <fstream>

#include "app/demo_scene.h"
#include "app/inspect.h"
#include "catalogue/content_tables.h"
#include "engine/audio/audio_source.h"
#include "engine/backend/host.h"
#include "engine/headless/headless_backend.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/local_ads.h"
#include "engine/platform/url_opener.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/ui/camera.h"
#include "engine/ui/pictures.h"
#include "engine/ui/ui_system.h"
#include "globals/global_observer.h"
#include "globals/scene_indices.h"
#include "scenes/ad_cards.h"
#include "scenes/game_scenes.h"
#include "share/native_features.h"
#ifdef BW_SYNTHESISED_SOUNDS
#include "soundgen/clips.h"  // a build without sound files makes them when they are needed
#endif

namespace bw::app {

// The device language the game reads: the backend's, unless a script (`lang`) or the --lang
// switch set another.
class OverridableLanguage final : public DeviceLanguage {
  public:
    explicit OverridableLanguage(DeviceLanguage& base) : base_(base) {}
    void set(std::optional<SystemLanguage> language) { override_ = language; }
    SystemLanguage systemLanguage() const override {
        return override_ ? *override_ : base_.systemLanguage();
    }

  private:
    DeviceLanguage& base_;
    std::optional<SystemLanguage> override_;
};

// The platform services that need no window, owned by the app.
struct DesktopServices {
    DesktopServices(Log& log, bool headless)
        : urlOpener(headless ? std::make_unique<DesktopUrlOpener>(log, loggingSpawner(log))
                             : host::makeUrlOpener(log)),
          javaBridge(log),
#ifdef BW_SYNTHESISED_SOUNDS
          clips(soundgen::synthesisingClipCache(log))
#else
          clips(log)
#endif
    {
    }
    // Headless runs open no browser: the address is only logged.
    static Spawner loggingSpawner(Log& log) {
        return [&log](const std::vector<std::string>& argv) {
            log.info("Headless run: not opening " +
                     (argv.empty() ? std::string() : printable(argv.back(), 300)));
            return Spawned{};
        };
    }

    std::unique_ptr<UrlOpener> urlOpener;
    DesktopCameraPermission cameraPermission;
    DesktopJavaBridge javaBridge;
    ClipCache clips;
};

// The highest build index --scene accepts.
constexpr int kMaxSceneIndex = 1000;

void registerGameScenes(SceneManager& scenes) {
    if (!bw::registerGameScenes(scenes)) return;  // nothing to start: the app ends
    scenes.add(kDemoSceneIndex, "Demo", buildDemoScene);
}

App::App(const AppOptions& options, Log& log)
    : options_(options), log_(log), mixer_(Mixer::kDefaultSampleRate, log) {}

App::~App() {
    endGame();
}

void App::endGame() {
    if (backend_) backend_->keepWindowState();
    // Scene objects go first, while the UI system and the services they use still exist.
    if (engine_) engine_->destroyAll();
    ui_.reset();
    engine_.reset();
    prefs_.reset();
}

std::unique_ptr<App> App::create(const AppOptions& options, Log& log, const SceneSetup& scenes,
                                 StartError* error, std::string* badSwitch) {
    std::unique_ptr<App> app(new App(options, log));
    app->badSwitch_ = badSwitch;
    const StartError result = app->start(scenes);
    app->badSwitch_ = nullptr;
    if (error) *error = result;
    if (result != StartError::None) return nullptr;
    return app;
}

// --mode and --animal choose the game the way the selection scene does.
bool App::applyGameChoices() {
    GlobalObserver& choices = GlobalObserver::of(*engine_);
    if (options_.mode)
        choices.actual_type =
            *options_.mode == StartMode::Timer ? type_game::timer : type_game::statical;
    if (options_.animal) {
        const auto* tables = engine_->services().get<ContentTables>();
        const int count = tables ? static_cast<int>(tables->animals.size()) : 0;
        if (*options_.animal > count) {
            badSwitch("bad value '" + std::to_string(*options_.animal) +
                      "' for --animal: the game has animals 1 to " + std::to_string(count));
            return false;
        }
        choices.numeric_value = *options_.animal;
    }
    return true;
}

void App::badSwitch(const std::string& message) {
    if (badSwitch_)
        *badSwitch_ = message;
    else
        log_.error(message);
}

App::StartError App::start(const SceneSetup& setupScenes) {
    host::prepareProcess();
    const std::uint64_t seed =
        options_.seed       ? *options_.seed
        : options_.headless ? 1
                            : static_cast<std::uint64_t>(
                                  std::chrono::steady_clock::now().time_since_epoch().count());
    engine_ = std::make_unique<Engine>(log_, seed);
    // The scenes' tables check their sounds against the clip cache.
    desktop_ = std::make_unique<DesktopServices>(log_, options_.headless);
    engine_->services().provide<ClipCache>(desktop_->clips);
    // A start scene that does not exist is a bad switch: nothing is opened or written for it.
    setupScenes(engine_->scenes());
    // No scene at all (the content tables could not be read): the reason is in the log, and
    // whatever --scene asked for is not at fault.
    if (engine_->scenes().sceneCount() == 0) return StartError::NoSuchScene;
    if (options_.scene < 0) {
        // No --scene: the lowest registered index.
        options_.scene = 0;
        while (options_.scene < kMaxSceneIndex && !engine_->scenes().has(options_.scene))
            ++options_.scene;
    }
    if (!engine_->scenes().has(options_.scene)) {
        badSwitch("bad value '" + std::to_string(options_.scene) +
                  "' for --scene: there is no scene with that build index");
        return StartError::NoSuchScene;
    }
    if (!applyGameChoices()) return StartError::NoSuchScene;
    // Running on in a scene that could not be replaced would leave the player stuck.
    engine_->scenes().setMissingSceneHandler([this](int index) {
        missingScene_ = index;
        quit_.quit();
    });

    BackendOptions bo;
    bo.width = options_.width;
    bo.height = options_.height;
    bo.sizeGiven = options_.windowGiven;
    bo.fullscreen = options_.fullscreen;
    if (!options_.headless) bo.windowStateFile = host::windowStateFile();
    bo.language = options_.language;
    bo.dataDir = options_.dataDir;
    if (options_.headless) {
        auto headless = makeHeadlessBackend(bo, log_, mixer_);
        headless_ = headless.get();
        backend_ = std::move(headless);
    } else {
        backend_ = makeSdlBackend(bo, log_, mixer_);
    }
    if (!backend_) return StartError::Backend;  // the backend said why

    language_ = std::make_unique<OverridableLanguage>(backend_->language());
    language_->set(options_.language);
    prefs_ =
        std::make_unique<Prefs>(Prefs::open(backend_->dataFolder().persistentDataPath(), log_));
    if (!options_.headless) prefs_->setWrittenHandler(host::settingsWritten(log_));

    // A paused game's sounds stand still and go on where they were (the window's mute through
    // the master gain comes on top while it is minimised or unfocused).
    engine_->addPauseListener([&mixer = mixer_](bool paused) { mixer.setSuspended(paused); });

    Services& s = engine_->services();
    s.provide<Prefs>(*prefs_);
    s.provide<Mixer>(mixer_);
    s.provide<DeviceLanguage>(*language_);
    s.provide<Screen>(backend_->screen());
    s.provide<ScreenSleep>(backend_->screenSleep());
    s.provide<DataFolder>(backend_->dataFolder());
    s.provide<ShareSheet>(backend_->shareSheet());
    s.provide<UrlOpener>(*desktop_->urlOpener);
    s.provide<AppQuit>(quit_);
    s.provide<CameraPermission>(desktop_->cameraPermission);
    s.provide<JavaBridge>(desktop_->javaBridge);
    s.provide<RenderBackend>(backend_->render());

    // The local test ad networks run on the real clock, which goes on while their full-screen
    // cards hold the game. With --ads off there is no banner or interstitial network at all;
    // rewarded videos stay, since the player asks for them.
    const LocalAdFill fill =
        options_.ads == AdsMode::Offline ? LocalAdFill::Offline : LocalAdFill::Filled;
    const AdClock clock = [&engine = *engine_] { return engine.time().realTime; };
    LocalRewardedVideo& rewarded = s.emplace<LocalRewardedVideo>(fill, clock, LocalAdTimings{});
    s.provide<RewardedVideoSdk>(rewarded);
    LocalMobileAds* mobile = nullptr;
    if (options_.ads != AdsMode::Off) {
        mobile = &s.emplace<LocalMobileAds>(fill, clock, LocalAdTimings{});
        s.provide<MobileAdsSdk>(*mobile);
    }
    // They move on once a frame, before the components' Updates (their callbacks reach the game
    // there), and through a card pause too: they are what plays on the card.
    engine_->addFrameHook(FramePhase::Update, [&rewarded, mobile] {
        rewarded.update();
        if (mobile) mobile->update();
    });

    UiSettings ui;
    ui.clearColor = kLetterboxColor;
    // Any window shape is the game's screen: the scenes keep their buttons in the 9:16 frame
    // and let their backgrounds run past it.
    ui.maxAspect = 0;
    ui.minAspect = 0;
    ui_ = std::make_unique<UiSystem>(*engine_, backend_->render(), input_, ui);

    // The ad cards and the platform's notices (the share sheet's, the URL opener's) on a toast,
    // above every scene. A notice is a long toast of the device features once the first scene
    // has made them; before that, the overlay's own.
    AdOverlay& overlay = buildAdOverlay(*engine_);
    const auto notice = [&engine = *engine_,
                         overlayNotice = overlay.noticeHandler()](const std::string& text) {
        if (NativeFeatues* device = NativeFeatues::inst(engine))
            device->ShowLongToast(text);
        else
            overlayNotice(text);
    };
    backend_->shareSheet().setNoticeHandler(notice);
    desktop_->urlOpener->setNoticeHandler(notice);

    engine_->scenes().loadSceneNow(options_.scene);
    return StartError::None;
}

bool App::frame() {
    if (quit_.requested()) return false;
    if (!backend_->pumpEvents(input_)) return false;
    for (const PointerEvent& e : pending_.pointers)
        input_.pointers.push_back(e);
    for (const KeyEvent& e : pending_.keys)
        input_.keys.push_back(e);
    pending_.clear();
    const float dt = backend_->frameDelta();
    desktop_->urlOpener->update();
    // Headless runs keep what a test or script set.
    if (!options_.headless) ui_->setSafeInsets(host::safeAreaInsets());
    engine_->setPaused(PauseReason::Window, backend_->paused());
    engine_->frame(dt);  // the UI drains the input in its phase
    input_.clear();
    return true;
}

void App::runLoop() {
    host::runFrameLoop([this] { return frame(); });
}

std::string App::endedBy() const {
    if (!missingScene_) return {};
    return "there is no scene with build index " + std::to_string(*missingScene_);
}

int App::runScript(const script::Script& script, std::ostream& out, std::ostream& err) {
    ScriptRunner runner(*this, out, err);
    return runner.run(script);
}

void App::setLanguage(SystemLanguage language) {
    language_->set(language);
}

std::optional<Rect> App::screenRect(const GameObject& object) {
    ui_->updateLayout();  // also before the first frame, and after changes made since the last
    return app::screenRect(object);
}

std::optional<Vec2> App::screenPoint(const GameObject& object) {
    ui_->updateLayout();
    if (object.rectTransform()) return screenCenterOf(object);
    if (const Camera* camera = Camera::main(*engine_))
        return camera->worldToScreenPoint(object.position()).xy();
    return std::nullopt;
}

std::string App::screenReading(const std::string& name, std::string& error) {
    if (name != "bars") {
        error = "there is no screen reading '" + printable(name, 60) + "' (there is: bars)";
        return {};
    }
    ui_->render();
    const auto picture = backend_->render().capture();
    if (!picture || picture->empty()) {
        error = "there is no rendered frame to read";
        return {};
    }
    return formatInt(edgeBarLines(*picture, ui_->settings().clearColor));
}

std::string App::screenshot(const std::filesystem::path& file) {
    ui_->render();
    auto picture = backend_->render().capture();
    if (!picture || picture->empty()) return "there is no rendered frame to save";
    auto png = backend_->render().encodePng(*picture);
    if (!png) return "the frame cannot be encoded as PNG";
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()),
              static_cast<std::streamsize>(png->size()));
    out.close();
    if (!out) return "cannot write the screenshot " + file.string();
    return {};
}

int runMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err, MainEnd end) {
    const ParsedOptions parsed = parseOptions(argc, argv);
    switch (parsed.action) {
        case ParsedOptions::Action::Error:
            err << "brindlewick: " << parsed.error << "\n";
            return kExitUsage;
        case ParsedOptions::Action::Help:
            out << helpText();
            return kExitOk;
        case ParsedOptions::Action::Version:
            out << versionText();
            return kExitOk;
        case ParsedOptions::Action::Run:
            break;
    }
    const AppOptions& options = parsed.options;

    // A script that does not parse is reported before the game takes a step.
    std::optional<script::Script> script;
    if (options.script) {
        std::string problem;
        script = loadScript(*options.script, problem);
        if (!script) {
            err << "brindlewick: " << problem << "\n";
            return kExitUsage;
        }
    }

    // Shared with the frame loop, which in a browser outlives this call (engine/backend/host.h).
    auto log = std::make_shared<Log>();  // stderr
    App::StartError problem = App::StartError::None;
    std::string badSwitch;
    std::shared_ptr<App> app = App::create(options, *log, registerGameScenes, &problem, &badSwitch);
    if (!badSwitch.empty()) err << "brindlewick: " << badSwitch << "\n";
    if (!app) return problem == App::StartError::NoSuchScene ? kExitUsage : kExitFailed;
    int code = kExitOk;
    if (script) {
        code = app->runScript(*script, out, err);
    } else {
        // The app goes before the log it writes to.
        struct Running {
            std::shared_ptr<Log> log;
            std::shared_ptr<App> app;
        };
        host::runFrameLoop([running = Running{log, app}] { return running.app->frame(); });
    }
    if (end == MainEnd::EndProcess) {
        app->endGame();
        out.flush();
        err.flush();
        host::endProcess(code);
    }
    return code;
}

}  // namespace bw::app
