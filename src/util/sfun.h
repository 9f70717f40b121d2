// Scene and image utilities: finding objects by name and by ancestry, cutting a sprite's picture
// out of its sheet, hexadecimal colours, the reachability probe, layout sizes against the
// screen, the device language as a short code, saving a picture as PNG and painting the
// layers of a terrain's weight map.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/core/game_object.h"
#include "engine/core/terrain.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"
#include "engine/platform/web_probe.h"
#include "engine/routine/routine.h"
#include "engine/ui/picture.h"
#include "engine/ui/render_backend.h"

namespace bw {

// A colour as bytes 0 to 255.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// An area of a sheet picture. The rectangle is in the sheet's pixels with the origin at its
// bottom-left, like every UI position.
struct Sprite {
    std::shared_ptr<const Picture> texture;
    Rect rect;
};

// Where the game runs, for the few things that differ on a phone.
enum class DeviceOs { Desktop, Android };

struct SFun {
    // Always reachable; only whether the request fails counts, not what it answers.
    static constexpr const char* kProbeAddress = "https://example.com/";

    // The object itself, then its descendants depth-first in child order, inactive ones
    // included; the first whose name equals `withName` exactly, or null.
    static GameObject* getChildObject(GameObject& object, std::string_view withName);
    // The ancestor `count` + 1 levels up (0: the parent); null when the chain ends before it,
    // or for a negative count.
    static GameObject* getParentObject(GameObject& object, int count);

    // The sheet itself when the area is as wide as the sheet; else a new picture of the area
    // (position and size cut to whole pixels). Pixels of the area outside the sheet stay clear.
    // Null for a sprite without a sheet.
    static std::shared_ptr<const Picture> textureFromSprite(const Sprite& sprite);

    // Six upper-case digits RRGGBB; no "#", no alpha.
    static std::string ColorToHex(Color32 color);
    // Eight digits RRGGBBAA (further characters are ignored). Fewer than eight, or anything but
    // a hexadecimal digit among them: one error line naming the text, and opaque white.
    static Color HexToColor(std::string_view hex, Log& log);

    // Asks `address` and waits for the answer; then calls back with true when the request ended
    // without an error. The caller starts the routine.
    static Routine checkInternetConnection(WebProbe& probe, std::function<void(bool)> callback,
                                           std::string address = kProbeAddress);

    // Moves `go` by `delta` places among its siblings (clamped to the ends).
    static void moveInHierarchy(int delta, GameObject& go);

    // The pixel size of an element stretched by its anchors over a full-screen parent; (0, 0)
    // for an object without a layout rectangle.
    static Vec2 getSizeObject(const GameObject& go, const Screen& screen);
    // The same for a child stretched over such an element.
    static Vec2 getSizeObjectChild(const GameObject& goParent, const GameObject& goChild,
                                   const Screen& screen);

    // "ru" for a Russian device, "en" for every other language.
    static std::string systemLangShort(const DeviceLanguage& language);

    // Encodes the picture as PNG and writes `fileName` + ".png", replacing an existing file: on
    // Android in the persistent data folder (saying where in one info line), elsewhere relative
    // to the working folder. False, after one error line naming the file, when it fails.
    static bool SaveTextureToFile(RenderBackend& render, DataFolder& data, const Picture& texture,
                                  std::string_view fileName, Log& log,
                                  DeviceOs os = DeviceOs::Desktop);

    // In every cell, layer `textureNumberTo` takes the larger of the two weights and layer
    // `textureNumberFrom` becomes 0. A layer number outside the map: one error line, nothing
    // changes.
    static bool UpdateTerrainTexture(TerrainData& terrain, int textureNumberFrom,
                                     int textureNumberTo, Log& log);
    // Every cell gets weight 1 on `texture_level` and 0 elsewhere; a level outside the layers
    // leaves every weight 0.
    static void LoadTerrain(TerrainData& terrain, int texture_level);
};

}  // namespace bw
