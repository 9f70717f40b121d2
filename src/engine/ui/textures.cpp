/*
 * Hands out texture ids for pictures, text runs and captured pixels, storing what each id stands
 * for in slots_. Pictures and text runs are looked up by a string key first, so asking twice gives
 * the same id and refreshes its last use. beginFrame() advances the frame count those ages are
 * measured in and retires stale slots, whose ids add() then gives out again.
 */
#include "engine/ui/textures.h"

#include <cstdio>

namespace bw {

TextureRegistry::TextureRegistry() {
    // Takes index 0, so no real texture gets the id that find() returns for a miss.
    slots_.emplace_back();
}

int TextureRegistry::quantize(int pixels) {
    if (pixels <= 0) return 1;
    const int step = pixels <= 256 ? 16 : (pixels <= 1024 ? 64 : 128);
    // Rounds up to a multiple of the step: 100 becomes 112 (step 16), 257 becomes 320 (step 64).
    return (pixels + step - 1) / step * step;
}

TextureId TextureRegistry::picture(const std::string& path, int pixelWidth, int pixelHeight) {
    const int w = quantize(pixelWidth);
    const int h = quantize(pixelHeight);
    std::string key = "p:" + std::to_string(w) + "x" + std::to_string(h) + ":" + path;
    if (const TextureId id = find(key)) return id;
    TextureSource s;
    s.kind = TextureSource::Kind::Picture;
    s.path = path;
    s.width = w;
    s.height = h;
    return add(std::move(key), std::move(s));
}

TextureId TextureRegistry::text(const std::string& utf8, float fontPx) {
    char size[32];
    // Sizes equal to two decimals share one texture, which keeps the fontPx of the first request.
    std::snprintf(size, sizeof size, "t:%.2f:", static_cast<double>(fontPx));
    std::string key = size + utf8;
    if (const TextureId id = find(key)) return id;
    TextureSource s;
    s.kind = TextureSource::Kind::Text;
    s.path = utf8;
    s.fontPx = fontPx;
    return add(std::move(key), std::move(s));
}

TextureId TextureRegistry::find(const std::string& key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return kNoTexture;
    slots_[it->second].lastUsed = frame_;
    return it->second;
}

TextureId TextureRegistry::add(std::string key, TextureSource source) {
    TextureId id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<TextureId>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[id];
    slot.source = std::move(source);
    slot.lastUsed = frame_;
    slot.live = true;
    // Pixels come with no key, so find() never returns them and each call to pixels() makes a new
    // texture.
    if (!key.empty()) byKey_.emplace(key, id);
    slot.key = std::move(key);
    return id;
}

void TextureRegistry::retire(TextureId id) {
    Slot& slot = slots_[id];
    byKey_.erase(slot.key);
    slot = Slot{};
    free_.push_back(id);
}

void TextureRegistry::beginFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    // Ages are checked every 60th frame: a run last asked for in frame 5 is kept at 600 (age 595)
    // and retired at 660.
    for (TextureId id = 1; id < slots_.size(); ++id) {
        const Slot& slot = slots_[id];
        if (slot.live && slot.source.kind != TextureSource::Kind::Pixels &&
            frame_ - slot.lastUsed > kRetireAfterFrames)
            retire(id);
    }
}

TextureId TextureRegistry::pixels(std::shared_ptr<const Picture> picture) {
    TextureSource s;
    s.kind = TextureSource::Kind::Pixels;
    s.width = picture ? picture->width : 0;
    s.height = picture ? picture->height : 0;
    s.pixels = std::move(picture);
    return add({}, std::move(s));
}

void TextureRegistry::update(TextureId id, std::shared_ptr<const Picture> picture) {
    if (id == kNoTexture || id >= slots_.size() || !slots_[id].live) return;
    TextureSource& s = slots_[id].source;
    if (s.kind != TextureSource::Kind::Pixels) return;
    s.width = picture ? picture->width : 0;
    s.height = picture ? picture->height : 0;
    s.pixels = std::move(picture);
    // The id stays the same, so the revision is what shows that the content changed.
    ++s.revision;
}

const TextureSource* TextureRegistry::source(TextureId id) const {
    if (id == kNoTexture || id >= slots_.size() || !slots_[id].live) return nullptr;
    // Points into slots_, so a later add() may leave it dangling.
    return &slots_[id].source;
}

}  // namespace bw
