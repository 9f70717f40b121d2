/*
 * Shares a picture with text through the share sheet, and plain text or audio through Android
 * intents built over the Java bridge. The public methods start a routine that waits for the end of
 * the frame, looks up the services it needs and stops with a log line when one is missing. The
 * picture has to be on disk before the sheet is called, because the sheet receives a path.
 * BtnShare gathers the sentence, picture and file name on a click and passes them to the
 * registered Share, which must have run Awake by then.
 */
#include "share/share.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/share_sheet.h"
#include "engine/ui/button.h"
#include "engine/ui/pictures.h"
#include "engine/ui/render_backend.h"
#include "localization/string_tables.h"
#include "util/formats.h"
#include "util/instances.h"

namespace bw {

namespace {

constexpr const char* kIntent = "android.content.Intent";

// An ACTION_SEND intent carrying `text`, of the given MIME type, made through the bridge.
struct SendIntent {
    // The class travels with the object because ShareTextAudio still has to read the EXTRA_STREAM
    // constant from it.
    JavaClass type;
    JavaObject object;
};

// An empty result means that the class was not found or the object could not be made. The reason
// is logged here, so callers simply stop. Action and extra names are read from the Intent class
// rather than spelled out.
std::optional<SendIntent> makeSendIntent(JavaBridge& java, Log& log, const std::string& mime,
                                         const std::string& text) {
    std::optional<JavaClass> type = java.findClass(kIntent);
    std::optional<JavaObject> intent = type ? java.newObject(*type, {}) : std::nullopt;
    if (!intent) {
        log.info(std::string("Share: no ") + kIntent + " can be made here; nothing is shared.");
        return std::nullopt;
    }
    java.call(*intent, "setAction", {java.getStatic(*type, "ACTION_SEND")});
    java.call(*intent, "setType", {mime});
    java.call(*intent, "putExtra", {java.getStatic(*type, "EXTRA_TEXT"), text});
    return SendIntent{*type, *intent};
}

// The intent is started from the running activity because Android wants an extra new-task flag
// when another kind of context starts one. A missing player class and a missing activity both end
// in the same log line.
void startFromActivity(JavaBridge& java, Log& log, const JavaObject& intent) {
    std::optional<JavaClass> player = java.findClass(Share::kPlayerActivity);
    JavaValue activity = player ? java.getStatic(*player, Share::kCurrentActivity) : JavaValue{};
    if (const auto* host = std::get_if<JavaObject>(&activity)) {
        java.call(*host, "startActivity", {intent});
    } else {
        log.info("Share: there is no running activity to start the share from.");
    }
}

}  // namespace

Share* Share::Instance(Engine& engine) {
    return registeredInstance<Share>(engine);
}

void Share::Awake() {
    // One Share serves every scene; the copy a reloaded scene brings goes away.
    if (!claimInstance(*this)) {
        // The return keeps the duplicate from being marked to survive scene loads after its
        // destruction was requested.
        engine().destroy(gameObject());
        return;
    }
    engine().dontDestroyOnLoad(gameObject());
}

void Share::OnShareTextWithImage(std::string text, Picture texture, std::string filename) {
    log().info("Share with image");
    // The arguments are moved into the routine, whose parameters are values: it resumes after this
    // method has returned, when references to the caller's strings or picture could be dead.
    startRoutine(SaveAndShare(std::move(text), std::move(texture), std::move(filename)));
}

void Share::OnShareSimpleText(std::string text) {
    startRoutine(ShareAndroidText(std::move(text)));
}

void Share::OnShareTextWithAudio(std::string text, std::string path) {
    log().info("Share with audio");
    startRoutine(ShareTextAudio(std::move(text), std::move(path)));
}

Routine Share::SaveAndShare(std::string text, Picture texture, std::string filename) {
    co_await EndOfFrame{};
    Services& services = engine().services();
    // The extension is added here, so callers pass a bare name: "result" becomes "result.png".
    const std::string file = filename + ".png";
    auto* render = services.get<RenderBackend>();
    auto* folder = services.get<DataFolder>();
    // The message names one missing service. If both are absent it names the renderer, and the
    // data folder shows up once a renderer exists.
    if (!render || !folder) {
        log().error("Share: there is no " + std::string(render ? "data folder" : "renderer") +
                    " to write " + file + " with; nothing is shared.");
        co_return;
    }
    const std::filesystem::path path = folder->persistentDataPath().string() + "/" + file;
    // An empty picture, a failed encoding or write: one line naming the file (writePng's).
    if (!writePng(*render, texture, path, log())) co_return;
    if (auto* sheet = services.get<ShareSheet>()) {
        sheet->share({text, path});
    } else {
        log().error("Share: there is no share sheet to hand " + path.string() + " to.");
    }
}

Routine Share::ShareAndroidText(std::string text) {
    co_await EndOfFrame{};
    auto* java = engine().services().get<JavaBridge>();
    if (!java) {
        log().info("Share: there is no Java bridge; the text is not shared.");
        co_return;
    }
    std::optional<SendIntent> intent = makeSendIntent(*java, log(), kTextMime, text);
    if (!intent) co_return;
    startFromActivity(*java, log(), intent->object);
}

Routine Share::ShareTextAudio(std::string text, std::string path) {
    co_await EndOfFrame{};
    auto* java = engine().services().get<JavaBridge>();
    if (!java) {
        log().info("Share: there is no Java bridge; the audio is not shared.");
        co_return;
    }
    // The wildcard subtype accepts any audio format, so the file's own type is not examined.
    std::optional<SendIntent> intent = makeSendIntent(*java, log(), "audio/*", text);
    if (!intent) co_return;

    std::optional<JavaClass> uri = java->findClass("android.net.Uri");
    std::optional<JavaClass> fileType = java->findClass("java.io.File");
    std::optional<JavaObject> file = fileType ? java->newObject(*fileType, {path}) : std::nullopt;
    // Both the Uri class and the File object are needed for the call; otherwise reference stays
    // empty.
    JavaValue reference = uri && file ? java->callStatic(*uri, "fromFile", {*file}) : JavaValue{};
    bool exists = false;
    if (file) {
        // An answer that is not a bool counts as "does not exist", which covers a call that gave
        // no usable result.
        JavaValue answer = java->call(*file, "exists", {});
        exists = std::holds_alternative<bool>(answer) && std::get<bool>(answer);
    }
    log().info(std::string("File exist : ") + (exists ? "True" : "False"));
    // A missing file does not stop the share: the intent goes out with the text alone.
    if (exists)
        java->call(intent->object, "putExtra",
                   {java->getStatic(intent->type, "EXTRA_STREAM"), reference});
    startFromActivity(*java, log(), intent->object);
}

std::string BtnShare::shareText() {
    // The parts are joined without separators, so any space after the "share" or "appName" text
    // must come from the dictionary. Entries "Try " and "Game" would give "Try Game#Tarnbeck "
    // followed by the link.
    const Localization& dictionary = Localization::inst(engine());
    return dictionary.GetString("share") + dictionary.GetString("appName") + "#Tarnbeck " +
           shareLink;
}

void BtnShare::Start() {
    auto* button = getComponent<Button>();
    // Without a button there is no other trigger in this class, so the component then stays idle.
    if (!button) {
        log().warning("BtnShare on '" + gameObject().name() + "' has no button to listen to.");
        return;
    }
    const Ref<BtnShare> self(this);
    button->onClick().addListener([self] {
        if (BtnShare* b = self.get()) b->onClick();
    });
}

void BtnShare::onClick() {
    Share* share = Share::Instance(engine());
    if (!share) {
        log().warning("BtnShare: there is no share component; nothing is shared.");
        return;
    }
    // A picture that cannot be read is named in the log, and the share then reports that it has
    // nothing to encode: a broken asset shares nothing rather than half of it.
    Picture picture;
    // With no renderer the picture stays empty as well, and SaveAndShare then reports the missing
    // renderer before it looks at the picture.
    if (auto* render = engine().services().get<RenderBackend>())
        if (auto loaded = loadPicture(*render, tex, log())) picture = std::move(*loaded);
    // The file name is derived from the engine's time at the click and carries no extension of its
    // own as far as SaveAndShare is concerned, which appends ".png".
    share->OnShareTextWithImage(shareText(), std::move(picture),
                                shareFileName(static_cast<float>(time().time)));
}

}  // namespace bw
