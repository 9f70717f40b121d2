/*
 * Keeps a list of audio sources and finds them again by the names of their objects. Play asks
 * firstMatching for a source and turns to load only when there is none; load reads the clip, makes
 * an object for it and appends the new source to the list, which the stop, pitch, mute and query
 * calls then walk. Nothing here takes an entry out of the list, so each walk passes its entries
 * through live first. Pitch and the mute switch are stored as well as applied, because Play hands
 * them to sources made later.
 */
#include "audio/resource_sounds.h"

#include <cmath>
#include <memory>
#include <optional>

#include "engine/audio/clip.h"
#include "engine/base/data_folders.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "util/instances.h"

namespace bw {

namespace {

// A source on its way out (destroyed this frame or earlier) counts as none.
AudioSource* live(const Ref<AudioSource>& ref) {
    AudioSource* source = ref.get();
    return source && !source->destroyRequested() ? source : nullptr;
}

bool named(const AudioSource& source, const std::string& key) {
    return source.gameObject().name().find(key) != std::string::npos;
}

}  // namespace

SoundManager* SoundManager::instance(Engine& engine) {
    return registeredInstance<SoundManager>(engine);
}

void SoundManager::Awake() {
    // The newest wins; an older one stays and still plays what it made.
    replaceInstance(*this);
}

// The folder is chosen in order: soundFolder if set, then the clip cache's folder, then the
// generated sounds. load comes here only when soundFolder is set or there is no cache, so the
// middle case serves other callers.
std::filesystem::path SoundManager::fileOf(std::string_view name) const {
    std::filesystem::path folder = soundFolder;
    if (folder.empty()) {
        const ClipCache* cache = engine().services().get<ClipCache>();
        folder = cache ? cache->folder() : generatedAssetFolder() / "sounds";
    }
    return folder / (std::string(name) + ".wav");
}

// The list is walked in the order of making, so the oldest match wins: if s_popOn is the only
// source so far, asking for "pop" gives s_popOn and pop.wav is not loaded. The key uses the prefix
// as it is now; sources named under an earlier prefix may no longer match.
AudioSource* SoundManager::firstMatching(std::string_view name) const {
    const std::string key = prefix + std::string(name);
    for (const Ref<AudioSource>& ref : sounds) {
        if (AudioSource* source = live(ref); source && named(*source, key)) return source;
    }
    return nullptr;
}

AudioSource* SoundManager::load(std::string_view name) {
    const std::string resource = std::string(kResourceFolder) + std::string(name);
    // The reader's own lines go into the one report below, so a name asked for every frame
    // does not fill the log while it is retried.
    LogCapture lines;
    Log quiet(lines.sink());
    std::optional<AudioClip> clip;
    const ClipCache* cache = engine().services().get<ClipCache>();
    if (name.empty())
        lines.lines.push_back({LogLevel::Error, "the name is empty"});
    else if (soundFolder.empty() && cache)
        clip = cache->load(name, quiet);  // the same clips the rest of the game plays
    else
        clip = loadWav(fileOf(name), quiet);
    if (!clip) {
        // insert reports true only when the name was not in the set yet, so repeated failures of
        // one name return null without another log line.
        if (reportedFailures_.insert(std::string(name)).second) {
            std::string why;
            for (const LogCapture::Line& l : lines.lines) {
                std::string_view text = l.text;
                // The full stop is dropped so that the reasons join into one sentence: "a." and
                // "b." become "a; b".
                if (text.ends_with('.')) text.remove_suffix(1);
                why += (why.empty() ? "" : "; ") + std::string(text);
            }
            log().warning("SoundManager: the sound \"" + resource + "\" cannot be played (" + why +
                          "); it is tried again whenever it is asked for.");
        }
        return nullptr;
    }
    // A success forgets the earlier failure, so if the name has to be loaded again and fails, that
    // is logged anew.
    reportedFailures_.erase(std::string(name));
    clip->name = std::string(name);

    GameObject& object = engine().createObject(prefix + std::string(name));
    AudioSource& source = object.addComponent<AudioSource>();
    // Starting is left to Play, which first sets loop, volume and pitch.
    source.setPlayOnAwake(false);
    source.setClip(std::make_shared<const AudioClip>(std::move(*clip)));
    sounds.emplace_back(&source);
    return &source;
}

void SoundManager::Play(std::string_view name, bool loop, bool restartIfPlaying) {
    AudioSource* source = firstMatching(name);
    if (!source) source = load(name);
    if (!source) return;
    if (loop) source->setLoop(true);
    source->setVolume(isMute ? 0.0f : 1.0f);
    source->setPitch(pitch);
    if (!source->isPlaying() || restartIfPlaying) source->play();
}

bool SoundManager::IsPlaying(std::string_view name) const {
    const std::string key = prefix + std::string(name);
    for (const Ref<AudioSource>& ref : sounds)
        if (const AudioSource* source = live(ref);
            source && source->isPlaying() && named(*source, key))
            return true;
    return false;
}

void SoundManager::Stop(std::string_view name) {
    const std::string key = prefix + std::string(name);
    for (const Ref<AudioSource>& ref : sounds)
        if (AudioSource* source = live(ref); source && source->isPlaying() && named(*source, key))
            source->stop();
}

void SoundManager::StopAll() {
    for (const Ref<AudioSource>& ref : sounds)
        if (AudioSource* source = live(ref); source && source->isPlaying()) source->stop();
}

void SoundManager::SetPitch(float value) {
    // The value is checked before it is stored, because the field is also what Play gives to each
    // sound it starts later.
    if (std::isnan(value)) {
        log().error("SoundManager: a pitch that is not a number was asked for; the pitch stays " +
                    std::to_string(pitch) + ".");
        return;
    }
    pitch = value;
    for (const Ref<AudioSource>& ref : sounds)
        if (AudioSource* source = live(ref)) source->setPitch(value);
}

void SoundManager::SetMute(bool mute) {
    isMute = mute;
    for (const Ref<AudioSource>& ref : sounds)
        if (AudioSource* source = live(ref)) source->setMute(mute);
}

void SoundManager::visit(FieldVisitor& v) {
    v.field("pitch", pitch);
    v.field("prefix", prefix);
    v.field("isMute", isMute);
    v.field("sounds", sounds);
    v.field("soundFolder", soundFolder);
}

}  // namespace bw
