#include "engine/ui/textures.h"

#include <cstdio>

namespace bw {

TextureRegistry::TextureRegistry() {
    sources_.emplace_back();
}

int TextureRegistry::quantize(int pixels) {
    if (pixels <= 0) return 1;
    const int step = pixels <= 256 ? 16 : (pixels <= 1024 ? 64 : 128);
    return (pixels + step - 1) / step * step;
}

TextureId TextureRegistry::picture(const std::string& path, int pixelWidth, int pixelHeight) {
    const int w = quantize(pixelWidth);
    const int h = quantize(pixelHeight);
    std::string key = "p:" + std::to_string(w) + "x" + std::to_string(h) + ":" + path;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    TextureSource s;
    s.kind = TextureSource::Kind::Picture;
    s.path = path;
    s.width = w;
    s.height = h;
    return add(std::move(key), std::move(s));
}

TextureId TextureRegistry::text(const std::string& utf8, float fontPx) {
    char size[32];
    std::snprintf(size, sizeof size, "t:%.2f:", static_cast<double>(fontPx));
    std::string key = size + utf8;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    TextureSource s;
    s.kind = TextureSource::Kind::Text;
    s.path = utf8;
    s.fontPx = fontPx;
    return add(std::move(key), std::move(s));
}

TextureId TextureRegistry::add(std::string key, TextureSource source) {
    const auto id = static_cast<TextureId>(sources_.size());
    sources_.push_back(std::move(source));
    byKey_.emplace(std::move(key), id);
    return id;
}

TextureId TextureRegistry::pixels(std::shared_ptr<const Picture> picture) {
    TextureSource s;
    s.kind = TextureSource::Kind::Pixels;
    s.width = picture ? picture->width : 0;
    s.height = picture ? picture->height : 0;
    s.pixels = std::move(picture);
    const auto id = static_cast<TextureId>(sources_.size());
    sources_.push_back(std::move(s));
    return id;
}

void TextureRegistry::update(TextureId id, std::shared_ptr<const Picture> picture) {
    if (id == kNoTexture || id >= sources_.size()) return;
    TextureSource& s = sources_[id];
    if (s.kind != TextureSource::Kind::Pixels) return;
    s.width = picture ? picture->width : 0;
    s.height = picture ? picture->height : 0;
    s.pixels = std::move(picture);
    ++s.revision;
}

const TextureSource* TextureRegistry::source(TextureId id) const {
    if (id == kNoTexture || id >= sources_.size()) return nullptr;
    return &sources_[id];
}

}  // namespace bw
