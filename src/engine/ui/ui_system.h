// The UI system: one per engine, registered as a service under UiSystem (and its InputState
// under InputState). In the frame's input phase it drains the InputQueue: keys and pointer
// state for polling, then raycasts and pointer callbacks (press, release, click, drags) per
// finger; while the engine is paused, only objects that run through the pause get callbacks.
// In the render phase it lays the canvases out, builds the DrawList (the camera's
// background, world sprites, then the canvases in hierarchy order) with its own texture
// registry, and hands it to the render backend.
//
// Screen: window pixels, origin bottom-left, y up. The game's screen is the whole window unless
// the settings limit its aspect: then, on a window outside those limits, it is the largest
// centred rectangle of the limiting aspect and the bars keep the clear colour. Every root canvas
// covers the screen, scaled by its CanvasScaler. The canvases' world is the screen's pixels,
// with world height 0 at the screen's bottom edge or, while a WorldFloor is active, at the
// floor's height (worldFloor()); worldToScreen and screenToWorld convert.
//
// Drags start once a finger has moved dragThreshold reference pixels (10) times the screen
// scale (the scale at which the reference frame fits the screen, at least 1 screen pixel) from
// where it went down; from then on that press is no click.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_events.h"
#include "engine/ui/input_state.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/render_backend.h"
#include "engine/ui/textures.h"

namespace bw {

class Canvas;

struct UiSettings {
    Vec2 referenceResolution{1080, 1920};
    float maxAspect = 9.0f / 16.0f;  // width / height of the game's screen at most (0: any)
    float minAspect = 0;             // and at least (0: any narrower window is used whole)
    Color clearColor = Color::black();
    float dragThreshold = 10;  // reference pixels
};

class UiSystem {
  public:
    // Registers itself (and its InputState) in engine.services() and hooks into the input and
    // render phases. The backend and the queue must outlive it.
    UiSystem(Engine& engine, RenderBackend& backend, InputQueue& queue, UiSettings settings = {});
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Engine& engine() const { return engine_; }
    RenderBackend& backend() const { return backend_; }
    const UiSettings& settings() const { return settings_; }
    const FontMetrics& fonts() const { return backend_.fonts(); }
    TextureRegistry& textures() { return textures_; }
    const DrawList& drawList() const { return drawList_; }
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }

    // --- screen ---
    Vec2 windowSize() const { return backend_.drawableSize(); }
    // The game's screen in window pixels (the whole window, or letterboxed by the aspect limits).
    Rect screenRect() const;
    // Screen pixels per reference pixel with the reference frame fitted inside the screen, for
    // thresholds and sizes.
    float screenScale() const;
    float dragThresholdPixels() const;
    // The screen height of the world's height 0, as the last layout placed it (0 without a
    // WorldFloor), and the conversions it gives.
    float worldFloor() const { return worldFloor_; }
    Vec2 worldToScreen(Vec2 world) const { return {world.x, world.y + worldFloor_}; }
    Vec2 screenToWorld(Vec2 screen) const { return {screen.x, screen.y - worldFloor_}; }
    // The active WorldFloor's object; a newer one replaces it, and it is let go when disabled.
    void setWorldFloor(const GameObject* floor);
    void clearWorldFloor(const GameObject* floor);
    // The screen's edges a notch, rounded corners or a home indicator cover, in window pixels
    // (the host's, each frame; none unless set). SafeArea objects keep inside them.
    EdgeInsets safeInsets() const { return safeInsets_; }
    void setSafeInsets(EdgeInsets insets) { safeInsets_ = insets; }

    // --- frame phases (hooked in by the constructor; callable directly in tests) ---
    void processInput();
    void render();
    // Places root canvases over the screen and runs the layout groups, top-down.
    void updateLayout();
    // Builds the DrawList without handing it to the backend.
    void buildDrawList();
    // The last rendered frame as the game draws it, without the subtrees KeptOutOfCaptures:
    // what a share or a photo reads. When the frame showed such a subtree, it is drawn once more
    // without it to be read, then as it was. None when the backend renders nothing.
    std::optional<Picture> captureFrame();

    // --- raycasts ---
    struct Hit {
        Ref<GameObject> object;
        Ref<Graphic> graphic;
    };
    // The topmost raycast target under a screen point (after a layout update), or none.
    std::optional<Hit> raycast(Vec2 screenPoint);
    // Every target under the point, topmost first.
    std::vector<Hit> raycastAll(Vec2 screenPoint);

    // Natural size of a picture (reference pixels), cached; one error line per unreadable file.
    std::optional<Vec2> pictureSize(const std::string& path);

    // Fingers pressed right now.
    std::size_t activePointers() const { return pointers_.size(); }

  private:
    struct DrawItem {
        Graphic* graphic;
        Affine2 transform;
        float alpha;
        bool blocksRaycasts;
        float canvasScale;
        bool captured;  // not under a KeptOutOfCaptures
    };
    struct Pointer {
        PointerEventData data;
        Vec2 last;
        Ref<GameObject> downTarget, upTarget, clickTarget, dragTarget;
    };

    std::vector<Canvas*> rootCanvases() const;
    void collect(std::vector<DrawItem>& out);
    void collectObject(GameObject& object, float alpha, bool blocks, float scale, bool captured,
                       std::vector<DrawItem>& out);
    void buildList(bool forCapture);
    void drawSprites();
    void onPointer(const PointerEvent& event);
    void press(int finger, Vec2 position);
    void move(Pointer& p, Vec2 position);
    void release(int finger, Vec2 position, bool cancelled);
    Ref<GameObject> hitObject(Vec2 position);

    Engine& engine_;
    RenderBackend& backend_;
    InputQueue& queue_;
    UiSettings settings_;
    TextureRegistry textures_;
    DrawList drawList_;
    InputState input_;
    UiMesh mesh_;
    std::vector<DrawItem> items_;
    std::map<int, Pointer> pointers_;
    std::unordered_map<std::string, std::optional<Vec2>> pictureSizes_;
    EdgeInsets safeInsets_;
    bool uncapturedDrawn_ = false;  // the last list holds a subtree kept out of captures
    std::shared_ptr<bool> alive_;   // hooks check it: the engine may outlive this system
    Ref<GameObject> floor_;
    float worldFloor_ = 0;  // screen pixels
};

// The centre of an object's rectangle on the screen (its position when it has none): where a
// tap on it lands.
Vec2 screenCenterOf(const GameObject& object);
// The screen box around an object's rectangle (its world bounds moved by the world floor).
Rect screenBoundsOf(const RectTransform& rect);

}  // namespace bw
