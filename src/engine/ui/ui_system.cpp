/*
 * Turns queued input into handler calls and the object tree into a draw list, with layout as the
 * step both share. Drawing and raycasting each run updateLayout and then collect, which flattens
 * the canvases into items in paint order; buildList walks them forwards, raycastAll backwards. A
 * press fixes the objects that its finger's later events go to, and pointers_ keeps them until the
 * release. worldFloor_ links canvas world heights to screen pixels, so code that reads positions
 * has to run after a layout has settled it. Handlers may change the tree during a call, which is
 * why targets are held as Ref and looked up again.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite_renderer.h"

namespace bw {

namespace {

// Starts at the hit object itself and climbs through its parents, returning the nearest object
// with an active, enabled component that matches. A null hit skips the loop and gives a null Ref.
template <class Pred>
Ref<GameObject> findUp(const Ref<GameObject>& hit, Pred matches) {
    for (GameObject* o = hit.get(); o; o = o->parent())
        for (Component* c : o->components())
            if (c->isActiveAndEnabled() && matches(c)) return o->ref();
    return nullptr;
}

// The dynamic_cast lets a component count by the handler interface it implements, so a press on a
// button's label finds the click handler on the button above it.
template <class Handler>
Ref<GameObject> handlerAbove(const Ref<GameObject>& hit) {
    return findUp(hit, [](Component* c) { return dynamic_cast<Handler*>(c) != nullptr; });
}

// Every active, enabled Handler on the target's object, each looked up again before its call:
// an earlier handler may have destroyed or disabled a later one. A paused game's objects hear
// nothing (a full-screen card over them takes the input).
template <class Handler, class Call>
void sendTo(const Ref<GameObject>& target, Call&& call) {
    GameObject* o = target.get();
    if (!o || !o->activeInHierarchy() || !o->engine().runsNow(*o)) return;
    // The receivers are gathered before the first call, since a handler may add or remove
    // components and so disturb a loop over components() itself.
    std::vector<Ref<Component>> receivers;
    for (Component* c : o->components())
        if (dynamic_cast<Handler*>(c) && c->isActiveAndEnabled()) receivers.emplace_back(c);
    for (const Ref<Component>& r : receivers) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
    }
}

// `safe`: the screen's safe insets in the canvas's units.
void layoutTree(GameObject& object, const EdgeInsets& safe) {
    for (Component* c : object.components()) {
        // A group places its children before the recursion below reaches them, so a nested group
        // already has its final rectangle when it lays out its own.
        if (auto* group = dynamic_cast<LayoutGroup*>(c); group && group->isActiveAndEnabled())
            group->layoutChildren();
        if (auto* area = dynamic_cast<SafeArea*>(c); area && area->enabled()) {
            if (RectTransform* rt = object.rectTransform()) {
                // With a left inset of 40, the sign 1 sets the left edge 40 units inside the
                // parent and -1 sets it 40 units outside. An extending area that fills an inset
                // one therefore reaches the screen's edge again.
                const float sign = area->extend ? -1.0f : 1.0f;
                rt->setAnchors({0, 0}, {1, 1});
                rt->setOffsetMin({sign * safe.left, sign * safe.bottom});
                rt->setOffsetMax({-sign * safe.right, -sign * safe.top});
            }
        }
    }
    for (GameObject* child : object.children())
        if (child->activeSelf()) layoutTree(*child, safe);
}

// Collects the topmost enabled canvases in hierarchy order. A disabled canvas does not end the
// descent, so an enabled one beneath it counts as a root.
void findCanvases(GameObject& object, std::vector<Canvas*>& out) {
    if (!object.activeInHierarchy()) return;
    for (Component* c : object.components()) {
        if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->enabled()) {
            out.push_back(canvas);
            return;  // canvases below belong to this one
        }
    }
    for (GameObject* child : object.children())
        findCanvases(*child, out);
}

// Unlike findCanvases, this goes on below a match, so sprites nested under other sprites are found
// too, parents ahead of their children.
void findSprites(GameObject& object, std::vector<SpriteRenderer*>& out) {
    if (!object.activeInHierarchy()) return;
    for (Component* c : object.components())
        if (auto* s = dynamic_cast<SpriteRenderer*>(c); s && s->enabled()) out.push_back(s);
    for (GameObject* child : object.children())
        findSprites(*child, out);
}

}  // namespace

UiSystem::UiSystem(Engine& engine, RenderBackend& backend, InputQueue& queue, UiSettings settings)
    : engine_(engine),
      backend_(backend),
      queue_(queue),
      settings_(settings),
      alive_(std::make_shared<bool>(true)) {
    engine_.services().provide<UiSystem>(*this);
    engine_.services().provide<InputState>(input_);
    // The hooks hold a weak token, so they neither keep this system alive nor touch `this` once
    // the destructor has run.
    const std::weak_ptr<bool> token = alive_;
    engine_.addFrameHook(FramePhase::Input, [this, token] {
        if (const auto alive = token.lock(); alive && *alive) processInput();
    });
    engine_.addFrameHook(FramePhase::Render, [this, token] {
        if (const auto alive = token.lock(); alive && *alive) render();
    });
}

UiSystem::~UiSystem() {
    // The engine's hooks may already be gone (this system can be one of its services), so
    // they are left in place and find the token dead.
    *alive_ = false;
    // Another system may have been registered in the meantime; the entry is removed only while it
    // still points here.
    if (engine_.services().get<UiSystem>() == this) engine_.services().remove<UiSystem>();
    if (engine_.services().get<InputState>() == &input_) engine_.services().remove<InputState>();
}

Rect UiSystem::screenRect() const {
    return screenViewport(windowSize(), settings_.maxAspect, settings_.minAspect);
}

float UiSystem::screenScale() const {
    const Rect r = screenRect();
    return fitScaleFactor({r.w, r.h}, settings_.referenceResolution);
}

// At a screen scale of 0.5 the default 10 reference pixels become 5 screen pixels; at 0.05 they
// would be 0.5, which the lower bound raises to 1.
float UiSystem::dragThresholdPixels() const {
    return std::max(1.0f, settings_.dragThreshold * screenScale());
}

// A failed read is cached as an empty optional as well, so the file is not tried again and its
// error is logged once.
std::optional<Vec2> UiSystem::pictureSize(const std::string& path) {
    if (auto it = pictureSizes_.find(path); it != pictureSizes_.end()) return it->second;
    std::optional<Vec2> size = backend_.pictureSize(path);
    if (!size) engine_.log().error("The picture '" + path + "' could not be read for its size.");
    pictureSizes_.emplace(path, size);
    return size;
}

// --- layout ---------------------------------------------------------------------------------

std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<Canvas*> out;
    for (const auto* roots : {&engine_.sceneRoots(), &engine_.survivorRoots()})
        for (GameObject* root : *roots)
            findCanvases(*root, out);
    // The sort is stable, so canvases of equal sortingOrder keep hierarchy order, with those of
    // the scene roots before the survivors'.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    return out;
}

void UiSystem::updateLayout() {
    const Rect screen = screenRect();
    const Vec2 size{screen.w, screen.h};
    for (Canvas* canvas : rootCanvases()) {
        GameObject& o = canvas->gameObject();
        const auto* scaler = o.getComponent<CanvasScaler>();
        float s = scaler && scaler->enabled() ? scaler->scaleFor(size) : 1.0f;
        // Written as a negation so that NaN is caught along with zero and negative scales; s is a
        // divisor below.
        if (!(s > 0)) s = 1;
        RectTransform& rt = o.addRectTransform();
        rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.setPivot({0.5f, 0.5f});
        // The size is in canvas units and the local scale turns it back into pixels: on a 1080
        // pixel wide screen with s = 0.5 the canvas is 2160 units wide and still covers 1080
        // pixels.
        rt.setSizeDelta(size / s);
        o.setLocalRotation({0, 0, 0});
        o.setLocalScale({s, s, 1});
        o.setPosition({screen.x + screen.w / 2, screen.y + screen.h / 2 - worldFloor_, 0});
        const EdgeInsets& in = safeInsets_;
        layoutTree(o, {in.top / s, in.right / s, in.bottom / s, in.left / s});
    }
    // The floor's screen height does not depend on where the world's origin lies: a second
    // placement moves every canvas by the change.
    const GameObject* floor = floor_.get();
    float at = 0;
    // Example for a floor inside a canvas: it lies at world height 120 while worldFloor_ is 0, so
    // `at` is 120, the canvases move down by 120 and the floor ends at height 0. The next layout
    // finds 0 + 120 again and returns early. Rounding keeps the shift at whole pixels and lets the
    // comparison below be exact. Without an active floor `at` is 0, which moves the canvases back.
    if (floor && floor->activeInHierarchy()) at = std::round(floor->position().y + worldFloor_);
    if (at == worldFloor_) return;
    for (Canvas* canvas : rootCanvases()) {
        GameObject& o = canvas->gameObject();
        o.setPosition(o.position() + Vec3{0, worldFloor_ - at, 0});
    }
    worldFloor_ = at;
}

// Just records the object; worldFloor_ and the canvases follow at the next updateLayout.
void UiSystem::setWorldFloor(const GameObject* floor) {
    floor_ = floor;
}

// A floor that has already been replaced changes nothing here, so a new one can be set before the
// old one is cleared.
void UiSystem::clearWorldFloor(const GameObject* floor) {
    if (floor_.get() == floor) floor_ = nullptr;
}

// Appends items in paint order, later ones on top. They hold raw Graphic pointers, so a list must
// be used before its objects can be destroyed.
void UiSystem::collect(std::vector<DrawItem>& out) {
    for (Canvas* canvas : rootCanvases())
        collectObject(canvas->gameObject(), 1, true, canvas->scaleFactor(), true, out);
}

// Alpha, blocks and captured are passed by value: what a component changes here reaches this
// object's graphics and its subtree, but not its siblings. The first loop finishes before any
// graphic is added, so the order of components on the object does not matter to them.
void UiSystem::collectObject(GameObject& object, float alpha, bool blocks, float scale,
                             bool captured, std::vector<DrawItem>& out) {
    for (Component* c : object.components()) {
        if (auto* kept = dynamic_cast<KeptOutOfCaptures*>(c); kept && kept->enabled())
            captured = false;
        auto* g = dynamic_cast<CanvasGroup*>(c);
        if (!g || !g->enabled()) continue;
        // Nested groups of alpha 0.5 and 0.5 give 0.25; if the inner one ignores its parents, it
        // gives 0.5. The captured flag is not reset by this, so a subtree kept out of captures
        // stays out.
        if (g->ignoreParentGroups()) {
            alpha = g->alpha();
            blocks = g->blocksRaycasts();
        } else {
            alpha *= g->alpha();
            blocks = blocks && g->blocksRaycasts();
        }
    }
    // Worked out at the first enabled graphic and shared by the others on the object; objects
    // without graphics skip the cost. The offset takes world heights to screen heights.
    std::optional<Affine2> transform;
    for (Component* c : object.components()) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (!g || !g->enabled()) continue;
        if (!transform) transform = Affine2::of(object, {0, worldFloor_});
        out.push_back({g, *transform, alpha, blocks, scale, captured});
    }
    for (GameObject* child : object.children())
        if (child->activeSelf()) collectObject(*child, alpha, blocks, scale, captured, out);
}

// --- drawing --------------------------------------------------------------------------------

void UiSystem::render() {
    buildDrawList();
    backend_.render(drawList_, textures_);
}

void UiSystem::buildDrawList() {
    buildList(false);
}

std::optional<Picture> UiSystem::captureFrame() {
    // With nothing kept out in the last list, the frame already drawn can be read as it is.
    if (!uncapturedDrawn_) return backend_.capture();
    buildList(true);
    backend_.render(drawList_, textures_);
    std::optional<Picture> picture = backend_.capture();
    // The capture pass skips the kept-out items and so leaves uncapturedDrawn_ false. Rendering
    // again restores the flag and drawList_ along with the picture on screen.
    render();
    return picture;
}

void UiSystem::buildList(bool forCapture) {
    uncapturedDrawn_ = false;
    textures_.beginFrame();
    drawList_.clear();
    drawList_.clearColor = settings_.clearColor;
    // Layout comes before the sprites and canvases are drawn, because it moves objects and may
    // change worldFloor_.
    updateLayout();
    drawSprites();

    items_.clear();
    collect(items_);
    std::vector<std::uint32_t> local;
    for (const DrawItem& item : items_) {
        if (!item.captured && forCapture) continue;
        Graphic& g = *item.graphic;
        Color multiply = g.tint();
        // A tint alpha of 0.8 under a group alpha of 0.5 draws at 0.4. At zero the graphic is
        // dropped before its mesh is built.
        multiply.a *= item.alpha;
        if (multiply.a <= 0) continue;
        mesh_.clear();
        g.populateMesh(mesh_, {*this, textures_, fonts(), item.canvasScale});
        if (mesh_.vertices.empty()) continue;
        // Set after the checks for alpha and an empty mesh, so a kept-out subtree that shows
        // nothing does not cost captureFrame a second pass.
        uncapturedDrawn_ = uncapturedDrawn_ || !item.captured;
        // Effects work on the mesh in the graphic's own space and before tinting, so whatever they
        // add is transformed, tinted and faded with the rest.
        for (Component* c : g.gameObject().components())
            if (auto* effect = dynamic_cast<MeshEffect*>(c); effect && effect->isActiveAndEnabled())
                effect->modifyMesh(mesh_.vertices);
        for (DrawVertex& v : mesh_.vertices) {
            v.position = item.transform.apply(v.position);
            v.color = v.color * multiply;
        }
        const auto count = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (const DrawCommand& part : mesh_.commands) {
            // Finds the range of vertices this command uses, so that just that slice is handed on,
            // with indices counted from its start. Indices 4, 5, 6 give lo = 4 and hi = 6: three
            // vertices, with local indices 0, 1, 2.
            std::uint32_t lo = count, hi = 0;
            for (std::uint32_t i = 0; i < part.indexCount; ++i) {
                const std::uint32_t index = mesh_.indices[part.firstIndex + i];
                lo = std::min(lo, index);
                hi = std::max(hi, index);
            }
            if (part.indexCount == 0 || hi >= count) continue;  // an effect dropped vertices
            local.clear();
            for (std::uint32_t i = 0; i < part.indexCount; ++i)
                local.push_back(mesh_.indices[part.firstIndex + i] - lo);
            drawList_.add(part.texture, mesh_.vertices.data() + lo, hi - lo + 1, local.data(),
                          part.indexCount);
        }
    }
}

// Without a main camera neither the background nor any sprite is drawn, and the canvases lie
// straight on the clear colour.
void UiSystem::drawSprites() {
    Camera* camera = Camera::main(engine_);
    if (!camera) return;
    const Rect screen = screenRect();
    const Color bg = camera->backgroundColor();
    // The quad covers the game's screen rather than the window, so bars beside it keep the clear
    // colour.
    const DrawVertex back[4] = {
        {{screen.x, screen.y}, bg, {0, 1}},
        {{screen.x + screen.w, screen.y}, bg, {1, 1}},
        {{screen.x + screen.w, screen.y + screen.h}, bg, {1, 0}},
        {{screen.x, screen.y + screen.h}, bg, {0, 0}},
    };
    drawList_.addQuad(kNoTexture, back);

    std::vector<SpriteRenderer*> sprites;
    for (const auto* roots : {&engine_.sceneRoots(), &engine_.survivorRoots()})
        for (GameObject* root : *roots)
            findSprites(*root, sprites);
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) {
                         return a->sortingOrder() < b->sortingOrder();
                     });
    for (SpriteRenderer* s : sprites) {
        const Vec2 size = s->localSize();
        if (size.x <= 0 || size.y <= 0 || s->color().a <= 0) continue;
        const GameObject& o = s->gameObject();
        // The pivot is a fraction of the size and lands on the object's origin: a 200 by 100
        // sprite with pivot (0.5, 0) spans x from -100 to 100 and y from 0 to 100.
        const float x0 = -s->pivot().x * size.x, y0 = -s->pivot().y * size.y;
        const Vec2 local[4] = {
            {x0, y0}, {x0 + size.x, y0}, {x0 + size.x, y0 + size.y}, {x0, y0 + size.y}};
        Vec2 at[4];
        for (int i = 0; i < 4; ++i)
            at[i] = camera->worldToScreenPoint(o.transformPoint(local[i])).xy();
        // Corners run bottom-left, bottom-right, top-right, top-left, so these are the lengths of
        // the bottom and left edges in screen pixels. Using edge lengths rather than a bounding
        // box keeps a rotated sprite from asking for a larger raster. Part pixels round up: 100.2
        // asks for 101.
        const int w = static_cast<int>(std::ceil((at[1] - at[0]).length()));
        const int h = static_cast<int>(std::ceil((at[3] - at[0]).length()));
        const TextureId texture = textures_.picture(s->picture(), w, h);
        // v is 0 at the picture's top while screen y grows upwards, hence vBottom = 1. Flipping
        // swaps texture coordinates and leaves the corners and the pivot where they are.
        float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
        if (s->flipX()) std::swap(u0, u1);
        if (s->flipY()) std::swap(vTop, vBottom);
        const Color c = s->color();
        const DrawVertex quad[4] = {
            {at[0], c, {u0, vBottom}},
            {at[1], c, {u1, vBottom}},
            {at[2], c, {u1, vTop}},
            {at[3], c, {u0, vTop}},
        };
        drawList_.addQuad(texture, quad);
    }
}

// --- raycasts -------------------------------------------------------------------------------

std::vector<UiSystem::Hit> UiSystem::raycastAll(Vec2 point) {
    std::vector<Hit> hits;
    if (!screenRect().contains(point)) return hits;  // the bars are not the game's
    updateLayout();
    // A local list leaves items_, which buildList walks, untouched.
    std::vector<DrawItem> items;
    collect(items);
    // Walking paint order backwards puts the topmost hit first. Item alpha is not looked at, so a
    // graphic faded to 0 can still be hit unless its group stops blocking raycasts.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic& g = *it->graphic;
        if (g.raycastTarget() && it->blocksRaycasts && g.containsScreenPoint(point))
            hits.push_back({g.gameObject().ref(), Ref<Graphic>(&g)});
    }
    return hits;
}

std::optional<UiSystem::Hit> UiSystem::raycast(Vec2 point) {
    std::vector<Hit> hits = raycastAll(point);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

Ref<GameObject> UiSystem::hitObject(Vec2 position) {
    const std::optional<Hit> hit = raycast(position);
    return hit ? hit->object : Ref<GameObject>();
}

// --- input ----------------------------------------------------------------------------------

void UiSystem::processInput() {
    input_.beginFrame();
    std::vector<KeyEvent> keys;
    std::vector<PointerEvent> pointerEvents;
    // Swapping empties the queue before any handler runs. Events a handler adds go into the fresh
    // queue and wait for the next call, and the loops below are not disturbed.
    keys.swap(queue_.keys);
    pointerEvents.swap(queue_.pointers);
    for (const KeyEvent& k : keys)
        input_.apply(k);
    // No layout here: every raycast lays the canvases out, after what earlier handlers changed.
    for (const PointerEvent& e : pointerEvents) {
        // The polled state is updated first, so a handler that reads InputState sees the event it
        // is being called for.
        input_.apply(e);
        onPointer(e);
    }
}

void UiSystem::onPointer(const PointerEvent& e) {
    switch (e.type) {
        case PointerEvent::Type::Down:
            press(e.finger, e.position);
            break;
        case PointerEvent::Type::Move:
            // Moves of a finger that is not pressed reach the polled state but cause no callbacks.
            if (auto it = pointers_.find(e.finger); it != pointers_.end())
                move(it->second, e.position);
            break;
        case PointerEvent::Type::Up:
            release(e.finger, e.position, false);
            break;
        case PointerEvent::Type::Cancel:
            release(e.finger, e.position, true);
            break;
    }
}

void UiSystem::press(int finger, Vec2 position) {
    if (auto it = pointers_.find(finger); it != pointers_.end())
        release(finger, it->second.last, true);  // its release never came
    Pointer p;
    p.data.finger = finger;
    p.data.position = p.data.pressPosition = p.last = position;
    p.data.eligibleForClick = true;
    p.data.pressTime = engine_.time().time;
    p.data.pressed = p.data.hovered = hitObject(position);
    // Targets are settled at the press and kept, so the up and drag calls go to these objects even
    // after the finger has left them.
    p.downTarget = handlerAbove<PointerDownHandler>(p.data.pressed);
    p.upTarget = handlerAbove<PointerUpHandler>(p.data.pressed);
    p.clickTarget = handlerAbove<PointerClickHandler>(p.data.pressed);
    // One search covers the three drag interfaces, so begin, drag and end go to the same object
    // even if it implements just one of them.
    p.dragTarget = findUp(p.data.pressed, [](Component* c) {
        return dynamic_cast<BeginDragHandler*>(c) || dynamic_cast<DragHandler*>(c) ||
               dynamic_cast<EndDragHandler*>(c);
    });
    // Stored before the callback, so activePointers() already counts this finger inside
    // onPointerDown. Handlers get a copy of the data, which later changes to the pointer do not
    // reach.
    const Pointer& stored = pointers_[finger] = p;
    const PointerEventData data = stored.data;
    sendTo<PointerDownHandler>(stored.downTarget,
                               [&](PointerDownHandler& h) { h.onPointerDown(data); });
}

void UiSystem::move(Pointer& p, Vec2 position) {
    if (position == p.last) return;
    p.data.delta = position - p.last;
    p.data.position = p.last = position;
    p.data.hovered = hitObject(position);
    // The distance is taken from the press position, not summed over steps: with a threshold of 5,
    // two moves of 3 in one direction start the drag on the second.
    if (!p.data.dragging && (position - p.data.pressPosition).length() >= dragThresholdPixels()) {
        // The click is lost even when nothing takes the drag, and moving back does not restore it.
        p.data.eligibleForClick = false;
        if (p.dragTarget) {
            p.data.dragging = true;
            const PointerEventData data = p.data;
            sendTo<BeginDragHandler>(p.dragTarget,
                                     [&](BeginDragHandler& h) { h.onBeginDrag(data); });
        }
    }
    // The move that starts a drag falls through to here, so onBeginDrag is followed at once by an
    // onDrag with the same data.
    if (p.data.dragging) {
        const PointerEventData data = p.data;
        sendTo<DragHandler>(p.dragTarget, [&](DragHandler& h) { h.onDrag(data); });
    }
}

void UiSystem::release(int finger, Vec2 position, bool cancelled) {
    auto it = pointers_.find(finger);
    if (it == pointers_.end()) return;
    // The last stretch counts as a move, so it can still start a drag or rule out the click. A
    // cancel ignores the given position and stays at the last known one.
    if (!cancelled) move(it->second, position);
    Pointer done = std::move(it->second);
    // The finger is forgotten before the callbacks, so handlers see it as no longer pressed.
    pointers_.erase(it);
    // Looked up again because the move may have been skipped, or its handlers may have changed
    // what lies under the finger.
    done.data.hovered = hitObject(done.data.position);
    if (cancelled) done.data.eligibleForClick = false;
    const PointerEventData data = done.data;
    sendTo<PointerUpHandler>(done.upTarget, [&](PointerUpHandler& h) { h.onPointerUp(data); });
    // The click needs the same handler object at both ends, not the same graphic: pressing a
    // button's label and releasing on its icon still clicks. Since starting a drag clears
    // eligibleForClick, a release sends either a click or an end of drag, never both.
    if (data.eligibleForClick && done.clickTarget &&
        handlerAbove<PointerClickHandler>(data.hovered) == done.clickTarget) {
        sendTo<PointerClickHandler>(done.clickTarget,
                                    [&](PointerClickHandler& h) { h.onPointerClick(data); });
    }
    if (data.dragging)
        sendTo<EndDragHandler>(done.dragTarget, [&](EndDragHandler& h) { h.onEndDrag(data); });
}

namespace {
// Without a UiSystem registered the floor counts as 0, so world and screen heights are the same.
float worldFloorOf(const GameObject& object) {
    const UiSystem* ui = object.engine().services().get<UiSystem>();
    return ui ? ui->worldFloor() : 0;
}
}  // namespace

Vec2 screenCenterOf(const GameObject& object) {
    Vec2 at = object.position().xy();
    if (const RectTransform* rt = object.rectTransform()) {
        const auto c = rt->worldCorners();
        // The midpoint of two opposite corners is the rectangle's centre wherever its pivot lies,
        // which the object's position alone would not give.
        at = ((c[0] + c[2]) * 0.5f).xy();
    }
    return {at.x, at.y + worldFloorOf(object)};
}

Rect screenBoundsOf(const RectTransform& rect) {
    Rect r = rect.worldBounds();
    r.y += worldFloorOf(rect.owner());
    return r;
}

}  // namespace bw
