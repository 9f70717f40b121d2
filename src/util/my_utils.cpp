#include "util/my_utils.h"

namespace bw {

AudioSource* MyUtils::GetElementAtName(const std::vector<Ref<AudioSource>>& list,
                                       std::string_view name) {
    for (const Ref<AudioSource>& ref : list) {
        AudioSource* s = ref.get();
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

}  // namespace bw
