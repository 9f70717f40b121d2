// What the UI hands to a backend each frame: indexed triangles with per-vertex colour and
// texture coordinates, grouped into commands by texture. Positions are window pixels with the
// origin at the bottom-left and y pointing up, the same space pointer events arrive in; the
// backend flips to its own convention.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/math.h"

namespace bw {

// Index into a TextureRegistry; 0 draws untextured (vertex colour only).
using TextureId = std::uint32_t;
constexpr TextureId kNoTexture = 0;

struct DrawVertex {
    Vec2 position;
    Color color;
    Vec2 uv;  // 0..1 over the texture, v = 0 at the picture's top row
};

struct DrawCommand {
    TextureId texture = kNoTexture;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct DrawList {
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;
    Color clearColor = Color::black();

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }

    // The same triangles, commands and clear colour as `other`, byte for byte: a backend that
    // drew `other` shows this list already, unless a texture's pixels changed since.
    bool sameGeometry(const DrawList& other) const {
        auto sameBytes = [](const auto& a, const auto& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
        };
        return clearColor.r == other.clearColor.r && clearColor.g == other.clearColor.g &&
               clearColor.b == other.clearColor.b && clearColor.a == other.clearColor.a &&
               sameBytes(vertices, other.vertices) && sameBytes(indices, other.indices) &&
               sameBytes(commands, other.commands);
    }

    // Appends triangles that share one texture, merging with the previous command when it uses
    // the same texture so that a backend issues as few draw calls as possible.
    void add(TextureId texture, const DrawVertex* verts, std::uint32_t vertexCount,
             const std::uint32_t* localIndices, std::uint32_t indexCount) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), verts, verts + vertexCount);
        if (commands.empty() || commands.back().texture != texture) {
            commands.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0});
        }
        for (std::uint32_t i = 0; i < indexCount; ++i)
            indices.push_back(base + localIndices[i]);
        commands.back().indexCount += indexCount;
    }

    // A quad from four corners in the order bottom-left, bottom-right, top-right, top-left.
    void addQuad(TextureId texture, const DrawVertex (&corners)[4]) {
        static constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
        add(texture, corners, 4, kQuad, 6);
    }
};

}  // namespace bw
