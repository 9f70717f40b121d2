// The SDL renderer's frame planning: a draw list becomes steps, each skipped, drawn as SDL's
// fast rectangle copies and fills, or drawn as triangles; what lies under the last full-target
// opaque rectangle is not drawn; a list equal to the last one drawn is not drawn again; in
// software, leading steps that stand still are copied from a snapshot of the target instead of
// drawn again. Part of Renderer::Impl (renderer_impl.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/backend/host.h"
#include "engine/sdl/renderer_impl.h"

namespace bw {

namespace {

Uint8 toByte(float v) {
    return static_cast<Uint8>(clamp01(v) * 255.0f + 0.5f);
}

// Edges further out than this are held here: far past the largest target (8192 a side), and
// small enough that an edge, a width and their sum all fit in an int. Pixels.
constexpr float kFarEdge = 1 << 24;

// A textured rectangle wider or taller than this is clipped to the target before SDL copies it,
// since SDL's stretch sets up the whole rectangle. Twice the largest target side; pixels.
constexpr int kHugeSide = 2 * Renderer::kMaxOffscreenSide;

// Where a rectangle edge lands in whole pixels: SDL's triangles snap their corners down to
// whole pixels too, so both ways cover the same pixels. Any float gives an edge in range.
int pixelEdge(float v) {
    if (!(v > -kFarEdge)) return -static_cast<int>(kFarEdge);  // NaN too
    if (v >= kFarEdge) return static_cast<int>(kFarEdge);
    return static_cast<int>(std::floor(v));
}

// SDL's blit of an upright quad cuts its left edge and its width to whole pixels each on their
// own, which leaves a column (or row) unfilled beside a quad with fractional edges: between two
// pictures that meet, or at the target's edge. Its corners are put on whole pixels first, where
// the rectangle copies put theirs, so the quads that meet still meet.
void snapUpright(SDL_Vertex& a, SDL_Vertex& b, SDL_Vertex& c, SDL_Vertex& d) {
    const SDL_FPoint p = a.position, q = b.position, r = c.position, s = d.position;
    const bool upright = (p.x == q.x && r.x == s.x && p.y == s.y && q.y == r.y) ||
                         (p.x == s.x && q.x == r.x && p.y == q.y && r.y == s.y);
    if (!upright) return;
    for (SDL_Vertex* v : {&a, &b, &c, &d}) {
        v->position.x = static_cast<float>(pixelEdge(v->position.x));
        v->position.y = static_cast<float>(pixelEdge(v->position.y));
    }
}

}  // namespace

bool Renderer::Impl::unchanged(const DrawList& list, const TextureRegistry& textures) {
    if (!hasFrame || width != lastWidth || height != lastHeight) return false;
    if (!list.sameGeometry(last)) return false;
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.texture == kNoTexture) continue;
        const TextureSource* source = textures.source(cmd.texture);
        auto it = cache.find(cmd.texture);
        if (!source || it == cache.end() || !it->second.matches(*source)) return false;
        it->second.lastUsed = frameNumber;
    }
    return true;
}

void Renderer::Impl::presentAgain() {
    if (!window) return;
    if (!frame) {
        if (exposed.exchange(false)) SDL_RenderPresent(renderer.get());
        return;
    }
    SDL_RenderCopy(renderer.get(), frame.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
}

void Renderer::Impl::draw(const DrawList& list, const TextureRegistry& textures) {
    ++frameNumber;
    refreshSize();
    if (unchanged(list, textures)) {
        ++kept;
        presentAgain();
        evict();
        return;
    }
    if (!loadWithinBudget(list, textures)) {
        // The last frame stays shown whole until this one can be.
        ++held;
        presentAgain();
        host::frameHeld();
        return;
    }
    ++redrawn;
    exposed = false;
    last.vertices = list.vertices;
    last.indices = list.indices;
    last.commands = list.commands;
    last.clearColor = list.clearColor;
    lastWidth = width;
    lastHeight = height;
    if (frame) SDL_SetRenderTarget(renderer.get(), frame.get());

    const auto h = static_cast<float>(height);
    vertices.resize(list.vertices.size());
    for (std::size_t i = 0; i < list.vertices.size(); ++i) {
        const DrawVertex& v = list.vertices[i];
        vertices[i] =
            SDL_Vertex{{v.position.x, h - v.position.y},
                       {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)},
                       {v.uv.x, v.uv.y}};
    }
    plan(list, textures);
    keySteps(list);
    std::size_t shared = 0;  // leading steps this frame shares with the last one
    while (shared < stepKeys.size() && shared < lastStepKeys.size() &&
           stepKeys[shared] == lastStepKeys[shared])
        ++shared;

    // Whatever lies under the last opaque rectangle that covers the whole target cannot
    // show, the clear colour included.
    std::size_t firstStep = 0;
    int firstRectangle = -1;
    if (options.fastPaths) {
        for (std::size_t i = steps.size(); i-- > 0 && firstRectangle < 0;) {
            const Step& st = steps[i];
            if (st.how != Step::How::Rectangles) continue;
            for (int r = st.first + st.count; r-- > st.first;) {
                if (!coversTarget(rectangles[static_cast<std::size_t>(r)], st.entry)) continue;
                firstStep = i;
                firstRectangle = r;
                break;
            }
        }
    }
    const std::size_t held = snapshotHeld();
    if (held > firstStep) {
        SDL_SetTextureBlendMode(snapshot.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer.get(), snapshot.get(), nullptr, nullptr);
        firstStep = held;
        firstRectangle = -1;
    } else if (firstRectangle < 0) {
        const Color c = list.clearColor;
        SDL_SetRenderDrawColor(renderer.get(), toByte(c.r), toByte(c.g), toByte(c.b), 255);
        SDL_RenderClear(renderer.get());
    }
    // Steps shared with the last frame are likely shared with the next: the target is kept as
    // they leave it, unless the snapshot holds them already (or they are the whole frame).
    const std::size_t snapAt =
        held == 0 && shared > firstStep + 1 && shared < steps.size() ? shared : 0;

    const auto vertexCount = static_cast<int>(vertices.size());
    for (std::size_t i = firstStep; i < steps.size(); ++i) {
        if (i == snapAt && snapAt > 0) takeSnapshot(i);
        const Step& st = steps[i];
        switch (st.how) {
            case Step::How::Skip:
                break;
            case Step::How::Geometry: {
                const int* first = indices.data() + st.first;
                SDL_Texture* texture = nullptr;
                if (st.entry) {
                    texture = st.entry->texture.get();
                    bool opaque = st.entry->opaque;
                    for (int k = 0; opaque && k < st.count; ++k)
                        opaque = vertices[static_cast<std::size_t>(first[k])].color.a == 255;
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                    SDL_SetTextureBlendMode(texture,
                                            opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                } else {
                    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
                }
                SDL_RenderGeometry(renderer.get(), texture, vertices.data(), vertexCount, first,
                                   st.count);
                break;
            }
            case Step::How::Missing:
                SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
                drawMissing(indices.data() + st.first, st.count);
                break;
            case Step::How::Rectangles: {
                const int from = i == firstStep && firstRectangle >= 0 ? firstRectangle : st.first;
                for (int r = from; r < st.first + st.count; ++r)
                    drawRectangle(rectangles[static_cast<std::size_t>(r)], st.entry);
                break;
            }
        }
    }
    if (frame) {
        SDL_SetRenderTarget(renderer.get(), nullptr);
        SDL_RenderCopy(renderer.get(), frame.get(), nullptr, nullptr);
    }
    if (window)
        SDL_RenderPresent(renderer.get());
    else
        SDL_RenderFlush(renderer.get());
    hasFrame = true;
    lastStepKeys.swap(stepKeys);
    evict();
}

void Renderer::Impl::keySteps(const DrawList& list) {
    stepKeys.clear();
    for (std::size_t i = 0; i < steps.size() && i < list.commands.size(); ++i) {
        const Step& st = steps[i];
        const DrawCommand& cmd = list.commands[i];
        const std::uint64_t head[4] = {cmd.texture, st.entry ? st.entry->serial : 0,
                                       static_cast<std::uint64_t>(st.how), cmd.indexCount};
        std::uint64_t key = PictureCache::hash(head, sizeof head);
        const std::size_t end = std::min<std::size_t>(list.indices.size(),
                                                      std::size_t{cmd.firstIndex} + cmd.indexCount);
        for (std::size_t k = cmd.firstIndex; k < end; ++k) {
            const std::uint32_t v = list.indices[k];
            if (v >= list.vertices.size()) continue;
            const std::uint64_t mixed[2] = {
                key, PictureCache::hash(&list.vertices[v], sizeof(DrawVertex))};
            key = PictureCache::hash(mixed, sizeof mixed);
        }
        stepKeys.push_back(key);
    }
}

std::size_t Renderer::Impl::snapshotHeld() const {
    if (!snapshot || snapshotSteps == 0 || snapshotWidth != width || snapshotHeight != height ||
        snapshotSteps >= stepKeys.size())
        return 0;
    return std::equal(snapshotKeys.begin(), snapshotKeys.end(), stepKeys.begin()) ? snapshotSteps
                                                                                  : 0;
}

void Renderer::Impl::takeSnapshot(std::size_t count) {
    if (!isSoftware || !options.fastPaths) return;
    if (!snapshot || snapshotWidth != width || snapshotHeight != height) {
        snapshot.reset(SDL_CreateTexture(renderer.get(), kTextureFormat,
                                         SDL_TEXTUREACCESS_STREAMING, width, height));
        snapshotWidth = width;
        snapshotHeight = height;
        snapshotSteps = 0;
        if (!snapshot) return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    SDL_RenderFlush(renderer.get());
    if (SDL_LockTexture(snapshot.get(), nullptr, &pixels, &pitch) != 0) return;
    const int rc = SDL_RenderReadPixels(renderer.get(), nullptr, kTextureFormat, pixels, pitch);
    SDL_UnlockTexture(snapshot.get());
    snapshotSteps = rc == 0 ? count : 0;
    snapshotKeys.assign(stepKeys.begin(), stepKeys.begin() + static_cast<std::ptrdiff_t>(count));
}

void Renderer::Impl::plan(const DrawList& list, const TextureRegistry& textures) {
    rasteriseAhead(list, textures);
    prepareIndices(list);
    steps.clear();
    rectangles.clear();
    const std::size_t indexTotal = list.indices.size();
    for (const DrawCommand& cmd : list.commands) {
        Step st;
        if (cmd.indexCount == 0 || cmd.firstIndex >= indexTotal) {
            steps.push_back(st);
            continue;
        }
        st.first = static_cast<int>(cmd.firstIndex);
        st.count =
            static_cast<int>(std::min<std::size_t>(cmd.indexCount, indexTotal - cmd.firstIndex));
        if (cmd.texture != kNoTexture) {
            const TextureSource* source = textures.source(cmd.texture);
            if (!source) {
                steps.push_back(st);
                continue;
            }
            st.entry = lookup(cmd.texture, *source);
            if (!st.entry->texture) {
                if (source->kind == TextureSource::Kind::Picture) st.how = Step::How::Missing;
                steps.push_back(st);
                continue;
            }
        }
        st.how = Step::How::Geometry;
        const std::size_t before = rectangles.size();
        if (options.fastPaths && asRectangles(list, st)) {
            st.how = Step::How::Rectangles;
            st.first = static_cast<int>(before);
            st.count = static_cast<int>(rectangles.size() - before);
        } else {
            rectangles.resize(before);
        }
        steps.push_back(st);
    }
    prepared.clear();
}

bool Renderer::Impl::asRectangles(const DrawList& list, const Step& st) {
    if (st.count % 6 != 0) return false;
    const std::uint32_t* in = list.indices.data() + st.first;
    const std::size_t n = vertices.size();
    for (int q = 0; q < st.count; q += 6) {
        const std::uint32_t* k = in + q;
        if (k[3] != k[0] || k[4] != k[2]) return false;
        const std::uint32_t corners[4] = {k[0], k[1], k[2], k[5]};
        for (std::uint32_t c : corners)
            if (c >= n) return false;
        const SDL_Vertex& a = vertices[corners[0]];
        float x0 = a.position.x, x1 = x0, y0 = a.position.y, y1 = y0;
        for (std::uint32_t c : corners) {
            const SDL_Vertex& v = vertices[c];
            if (!sameColor(v.color, a.color)) return false;
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        int seen = 0;
        int where[4] = {};
        for (int i = 0; i < 4; ++i) {
            const SDL_Vertex& v = vertices[corners[i]];
            const bool left = v.position.x == x0, right = v.position.x == x1;
            const bool top = v.position.y == y0, bottom = v.position.y == y1;
            if (left == right || top == bottom) return false;
            if (st.entry &&
                (v.tex_coord.x != (left ? 0.0f : 1.0f) || v.tex_coord.y != (top ? 0.0f : 1.0f)))
                return false;
            where[i] = (left ? 0 : 1) + (top ? 0 : 2);
            seen |= 1 << where[i];
        }
        // Both triangles share the diagonal corners[0]-corners[2]: opposite corners.
        if (seen != 0xF || (where[0] ^ where[2]) != 3) return false;
        const int left = pixelEdge(x0), top = pixelEdge(y0);
        const int w = pixelEdge(x1) - left, hgt = pixelEdge(y1) - top;
        if (w <= 0 || hgt <= 0) continue;  // covers no whole pixel
        rectangles.push_back({SDL_Rect{left, top, w, hgt}, a.color});
    }
    return true;
}

bool Renderer::Impl::coversTarget(const Rectangle& r, const Entry* e) const {
    if (r.color.a != 255 || (e && !e->opaque)) return false;
    return r.dst.x <= 0 && r.dst.y <= 0 && r.dst.x + r.dst.w >= width &&
           r.dst.y + r.dst.h >= height;
}

void Renderer::Impl::drawRectangle(const Rectangle& r, Entry* e) {
    const SDL_Color c = r.color;
    if (!e) {
        SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(renderer.get(),
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRect(renderer.get(), &r.dst);
        return;
    }
    const Variant v = textureFor(*e, r.dst.w, r.dst.h, c);
    if (v.tinted) {
        SDL_SetTextureColorMod(v.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(v.texture, 255);
    } else {
        SDL_SetTextureColorMod(v.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(v.texture, c.a);
    }
    SDL_SetTextureBlendMode(v.texture, v.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (r.dst.w <= kHugeSide && r.dst.h <= kHugeSide) {
        SDL_RenderCopy(renderer.get(), v.texture, nullptr, &r.dst);
        return;
    }
    // SDL's stretch would work through the whole rectangle: only the part on the target is
    // copied, from the texels under it (at least one).
    const SDL_Rect target{0, 0, width, height};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&r.dst, &target, &shown)) return;
    int texW = 0, texH = 0;
    SDL_QueryTexture(v.texture, nullptr, nullptr, &texW, &texH);
    auto texels = [](int from, int to, int edge, int side, int texSide, int& start, int& count) {
        const double scale = static_cast<double>(texSide) / side;
        start = std::clamp(static_cast<int>(std::floor((from - edge) * scale)), 0, texSide - 1);
        const int end = static_cast<int>(std::ceil((to - edge) * scale));
        count = std::clamp(end - start, 1, texSide - start);
    };
    SDL_Rect source{};
    texels(shown.x, shown.x + shown.w, r.dst.x, r.dst.w, texW, source.x, source.w);
    texels(shown.y, shown.y + shown.h, r.dst.y, r.dst.h, texH, source.y, source.h);
    SDL_RenderCopy(renderer.get(), v.texture, &source, &shown);
}

void Renderer::Impl::prepareIndices(const DrawList& list) {
    const std::size_t n = list.indices.size();
    indices.resize(n);
    const std::uint32_t* in = list.indices.data();
    for (std::size_t i = 0; i < n; ++i)
        indices[i] = static_cast<int>(in[i]);
    if (!options.fastPaths) return;
    const std::size_t vertexCount = vertices.size();
    for (const DrawCommand& cmd : list.commands) {
        const std::size_t end =
            std::min<std::size_t>(n, std::size_t{cmd.firstIndex} + cmd.indexCount);
        for (std::size_t i = cmd.firstIndex; i + 6 <= end; i += 6) {
            const std::uint32_t a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 5];
            if (in[i + 3] != a || in[i + 4] != c || a >= vertexCount || b >= vertexCount ||
                c >= vertexCount || d >= vertexCount)
                continue;
            const SDL_Color ca = vertices[a].color;
            bool uniform = true;
            for (std::uint32_t v : {b, c, d})
                uniform = uniform && sameColor(vertices[v].color, ca);
            if (!uniform) continue;
            snapUpright(vertices[a], vertices[b], vertices[c], vertices[d]);
            int* out = indices.data() + i;
            out[0] = static_cast<int>(d);
            out[1] = static_cast<int>(a);
            out[2] = static_cast<int>(b);
            out[3] = static_cast<int>(b);
            out[4] = static_cast<int>(c);
            out[5] = static_cast<int>(d);
        }
    }
}

void Renderer::Impl::drawMissing(const int* first, int count) {
    scratch = vertices;
    for (int i = 0; i < count; ++i) {
        SDL_Color& col = scratch[static_cast<std::size_t>(first[i])].color;
        col = SDL_Color{255, 0, 255, col.a};
    }
    SDL_RenderGeometry(renderer.get(), nullptr, scratch.data(), static_cast<int>(scratch.size()),
                       first, count);
}

}  // namespace bw
