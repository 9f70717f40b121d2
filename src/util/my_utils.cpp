/*
 * Picks audio sources by scanning a list from the front, blends a graphic's colour in one step and
 * keeps booleans as integers in the settings store. A list entry may have gone empty, so the
 * pickers test the pointer before they read the source.
 */
#include "util/my_utils.h"

namespace bw {

AudioSource* MyUtils::GetElementAtName(const std::vector<Ref<AudioSource>>& list,
                                       std::string_view name) {
    for (const Ref<AudioSource>& ref : list) {
        AudioSource* s = ref.get();
        // Without the test for an empty clip name, an empty `name` would match a source that holds
        // no clip.
        if (s && !s->clipName().empty() && s->clipName() == name) return s;
    }
    return nullptr;
}

AudioSource* MyUtils::GetEmptySrc(const std::vector<Ref<AudioSource>>& list) {
    for (const Ref<AudioSource>& ref : list) {
        AudioSource* s = ref.get();
        if (s && s->clipName().empty()) return s;
    }
    return nullptr;
}

AudioSource* MyUtils::GetNotPlaying(const std::vector<Ref<AudioSource>>& list) {
    for (const Ref<AudioSource>& ref : list) {
        AudioSource* s = ref.get();
        if (s && !s->isPlaying()) return s;
    }
    return nullptr;
}

void MyUtils::ToColor(Graphic& img, Color color, float time) {
    // White towards mid grey with time 0.25 gives 0.5 + 0.5 x 0.25 = 0.625 per colour channel.
    // Repeated calls add up, since each starts from the colour the last one left.
    const float t = clamp01(time);
    const Color c = img.color();
    img.setColor({color.r + (c.r - color.r) * t, color.g + (c.g - color.g) * t,
                  color.b + (c.b - color.b) * t, color.a + (c.a - color.a) * t});
}

void MyUtils::SaveBool(Prefs& prefs, std::string_view name, bool value) {
    prefs.setInt(name, value ? 1 : 0);
}

bool MyUtils::LoadBool(Prefs& prefs, std::string_view name) {
    if (!prefs.hasKey(name)) {
        // Reading a missing name also writes it, so hasKey is true for it afterwards.
        prefs.setInt(name, 0);
        return false;
    }
    return prefs.getInt(name) == 1;
}

}  // namespace bw
