/*
 * Collects independent helpers that work on the scene objects, pictures and terrain the caller
 * passes in and keep no state of their own. Lookups answer a miss with null, while bad colour
 * text, failed saves and refused repaints are logged and answered with a fallback or false. The
 * connection probe is the one helper that waits across frames, as a routine. The terrain functions
 * prepare a whole weight map and hand it over in a single call.
 */
#include "util/sfun.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/pictures.h"

namespace bw {

GameObject* SFun::getChildObject(GameObject& object, std::string_view withName) {
    // The object is tested before its children, and each child's whole branch is searched before
    // the next child. A match deep in the first branch therefore wins over a direct child further
    // on.
    if (object.name() == withName) return &object;
    for (GameObject* child : object.children())
        if (GameObject* found = getChildObject(*child, withName)) return found;
    return nullptr;
}

GameObject* SFun::getParentObject(GameObject& object, int count) {
    if (count < 0) return nullptr;
    GameObject* at = object.parent();
    // A count of 2 takes two steps beyond the parent, to the great-grandparent; the test of `at`
    // ends the walk once the root has been passed.
    for (int i = 0; i < count && at; ++i)
        at = at->parent();
    return at;
}

std::shared_ptr<const Picture> SFun::textureFromSprite(const Sprite& sprite) {
    if (!sprite.texture) return nullptr;
    const Picture& sheet = *sprite.texture;
    // Only the width is compared. The sheet is shared here, not copied, so the result can be the
    // same picture other sprites use.
    if (sprite.rect.w == static_cast<float>(sheet.width)) return sprite.texture;
    // The casts cut towards zero, so 12.9 gives 12, and a negative size becomes 0 and yields an
    // empty picture.
    const int w = std::max(0, static_cast<int>(sprite.rect.w));
    const int h = std::max(0, static_cast<int>(sprite.rect.h));
    const int x0 = static_cast<int>(sprite.rect.x);
    const int y0 = static_cast<int>(sprite.rect.y);
    auto out = std::make_shared<Picture>(w, h);
    // Rows are counted from the bottom in the area and from the top in pictures.
    for (int row = 0; row < h; ++row) {
        const int sy = y0 + row;
        if (sy < 0 || sy >= sheet.height) continue;
        // For a sheet 100 high and an area with y 10 and height 20, row 0 is read from sheet row
        // 89 and written to row 19, the last one of the result.
        const int srcTop = sheet.height - 1 - sy;
        const int dstTop = h - 1 - row;
        for (int col = 0; col < w; ++col) {
            const int sx = x0 + col;
            if (sx < 0 || sx >= sheet.width) continue;
            // Pixels take four bytes each. The cast comes before the multiplication so that the
            // index is computed in size_t rather than int.
            const std::size_t from = (static_cast<std::size_t>(srcTop) * sheet.width + sx) * 4;
            const std::size_t to = (static_cast<std::size_t>(dstTop) * w + col) * 4;
            std::copy_n(&sheet.rgba[from], 4, &out->rgba[to]);
        }
    }
    return out;
}

std::string SFun::ColorToHex(Color32 color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t byte : {color.r, color.g, color.b}) {
        // The high half of the byte comes first: 47 is 0x2F and gives "2F".
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color SFun::HexToColor(std::string_view hex, Log& log) {
    float parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        // Both characters of a pair must exist before either is read. "FF8000" therefore fails at
        // the fourth pair, the alpha, without reading past the end.
        const int hi = at + 1 < hex.size() ? hexDigit(hex[at]) : -1;
        const int lo = at + 1 < hex.size() ? hexDigit(hex[at + 1]) : -1;
        if (hi < 0 || lo < 0) {
            log.error("The colour \"" + std::string(hex) +
                      "\" is not eight hexadecimal digits RRGGBBAA; white is used instead.");
            return Color::white();
        }
        // Dividing by 255 makes "FF" exactly 1 and "80" about 0.502.
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

Routine SFun::checkInternetConnection(WebProbe& probe, std::function<void(bool)> callback,
                                      std::string address) {
    // The request is held in the coroutine's frame, which outlives each suspension, so the
    // reference captured by the wait condition stays valid. The probe is used only here, before
    // the wait.
    const std::shared_ptr<ProbeRequest> request = probe.send(address);
    co_await WaitUntil{[&request] { return request->isDone(); }};
    if (callback) callback(request->error().empty());
}

void SFun::moveInHierarchy(int delta, GameObject& go) {
    // The index is not limited here; the clamping is left to setSiblingIndex.
    go.setSiblingIndex(go.siblingIndex() + delta);
}

namespace {

// The share of the parent an element covers on each axis, from its anchors alone; the corner
// offsets are not counted.
Vec2 anchorSpan(const GameObject& go) {
    const RectTransform* rect = go.rectTransform();
    if (!rect) return {};
    return rect->anchorMax() - rect->anchorMin();
}

}  // namespace

Vec2 SFun::getSizeObject(const GameObject& go, const Screen& screen) {
    // Anchors from 0.25 to 0.75 on a screen 1080 wide give 540.
    const Vec2 span = anchorSpan(go);
    return {span.x * static_cast<float>(screen.width()),
            span.y * static_cast<float>(screen.height())};
}

Vec2 SFun::getSizeObjectChild(const GameObject& goParent, const GameObject& goChild,
                              const Screen& screen) {
    const Vec2 parent = getSizeObject(goParent, screen);
    const Vec2 child = anchorSpan(goChild);
    // The shares multiply down the chain: a child spanning half of a 540 wide parent is 270 wide.
    // A parent without a layout rectangle makes the result (0, 0).
    return {child.x * parent.x, child.y * parent.y};
}

std::string SFun::systemLangShort(const DeviceLanguage& language) {
    return language.systemLanguage() == SystemLanguage::Russian ? "ru" : "en";
}

bool SFun::SaveTextureToFile(RenderBackend& render, DataFolder& data, const Picture& texture,
                             std::string_view fileName, Log& log, DeviceOs os) {
    // The ending is added in every case, so a name passed with ".png" would carry it twice.
    const std::string name = std::string(fileName) + ".png";
    if (os == DeviceOs::Android) {
        const std::filesystem::path path = data.persistentDataPath().string() + "/" + name;
        // Logged before the write, so the line appears even when writing then fails.
        log.info("Android save file. path = " + path.string());
        return writePng(render, texture, path, log);
    }
    return writePng(render, texture, name, log);
}

bool SFun::UpdateTerrainTexture(TerrainData& terrain, int textureNumberFrom, int textureNumberTo,
                                Log& log) {
    const int layers = terrain.alphamapLayers();
    // Both numbers are checked before the map is fetched, because they index its cells below.
    for (int n : {textureNumberFrom, textureNumberTo})
        if (n < 0 || n >= layers) {
            log.error("Terrain layer " + std::to_string(n) + " does not exist (the map has " +
                      std::to_string(layers) + " layers); nothing was repainted.");
            return false;
        }
    AlphaMap map = terrain.getAlphamaps();
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            float& to = map.at(x, y, textureNumberTo);
            float& from = map.at(x, y, textureNumberFrom);
            // Weights 0.3 in `to` and 0.6 in `from` end as 0.6 and 0. Taking the larger rather
            // than the sum keeps the result within the range of the two inputs.
            to = std::max(to, from);
            // When both numbers name one layer, the layer ends at 0, as from is cleared last.
            from = 0;
        }
    std::string error;
    if (!terrain.setAlphamaps(0, 0, map, error)) {
        log.error(error);
        return false;
    }
    return true;
}

void SFun::LoadTerrain(TerrainData& terrain, int texture_level) {
    // The map is built from the terrain's dimensions, not its current weights, so earlier painting
    // is replaced, not blended.
    AlphaMap map(terrain.alphamapWidth(), terrain.alphamapHeight(), terrain.alphamapLayers());
    // The range check keeps the writes inside the map; with a level outside it the untouched map
    // is still applied.
    if (texture_level >= 0 && texture_level < map.layers)
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
                map.at(x, y, texture_level) = 1;
    std::string error;
    terrain.setAlphamaps(0, 0, map, error);  // the whole map, so it always fits
}

}  // namespace bw
