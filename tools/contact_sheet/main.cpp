// bw_contact_sheet OUT.png [ART_DIR]: draws every SVG under the art folder into one labelled
// PNG, a section per folder, through the game's own offscreen renderer, so the sheet shows the
// pictures as the game rasterises them rather than as some other SVG tool would.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/sdl/renderer.h"
#include "engine/base/log.h"
#include "engine/sdl/picture_io.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/textures.h"
#include "layout.h"

namespace fs = std::filesystem;
using contact_sheet::Box;

namespace {

constexpr const char* kTool = "bw_contact_sheet";
constexpr int kDefaultBand = 4096;  // rows per offscreen surface; taller sheets are stitched
constexpr float kTitlePx = 26;
constexpr float kLabelPx = 14;
constexpr float kSmallestLabelPx = 11;
constexpr int kCheckerSquare = 15;

constexpr bw::Color rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}
constexpr bw::Color kBackground = rgb(0xd8, 0xd4, 0xcc);
constexpr bw::Color kTitleColor = rgb(0x10, 0x0e, 0x0c);
constexpr bw::Color kLabelColor = rgb(0x18, 0x16, 0x14);

struct Options {
    fs::path out;
    fs::path art = BW_ASSET_DIR "/art";
    int band = kDefaultBand;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s [--band ROWS] OUT.png [ART_DIR]\n"
                 "  draws every SVG under ART_DIR (default %s) into OUT.png;\n"
                 "  --band ROWS renders at most ROWS rows at a time (default %d)\n",
                 kTool, BW_ASSET_DIR "/art", kDefaultBand);
}

// Nothing on success; otherwise the one line to print.
std::optional<std::string> parseArgs(int argc, char** argv, Options& o, bool& help) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        }
        if (arg == "--band") {
            if (i + 1 >= argc) return "--band needs a number of rows.";
            const std::string value = argv[++i];
            int rows = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rows);
            if (ec != std::errc() || end != value.data() + value.size() || rows < 1)
                return "--band needs a positive number of rows, not '" + value + "'.";
            o.band = rows;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'.";
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty())
        return "the output file is missing (usage: " + std::string(kTool) + " OUT.png [ART_DIR]).";
    if (positional.size() > 2)
        return "unexpected argument '" + positional[2] + "' (an output file and an art folder).";
    if (positional[0].empty()) return "the output file name is empty.";
    o.out = positional[0];
    if (positional.size() == 2) {
        if (positional[1].empty()) return "the art folder name is empty.";
        o.art = positional[1];
    }
    std::error_code ec;
    if (!fs::is_directory(o.art, ec)) return "no art folder " + o.art.string() + ".";
    if (fs::is_directory(o.out, ec)) return "the output " + o.out.string() + " is a folder.";
    return std::nullopt;
}

bool isSvg(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".svg";
}

// Paths relative to `art`, '/' separated; nothing (after setting `error`) when the walk fails.
std::optional<std::vector<std::string>> findPictures(const fs::path& art, std::string& error) {
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(art, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isSvg(it->path()))
            found.push_back(it->path().lexically_relative(art).generic_string());
    }
    if (ec) {
        error = "could not list the art folder " + art.string() + " (" + ec.message() + ").";
        return std::nullopt;
    }
    return found;
}

bw::Picture checkerboard(int side) {
    bw::Picture p(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool light = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
            const std::uint8_t v = light ? 224 : 209;
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    }
    return p;
}

float runWidth(const bw::FontMetrics& fonts, std::string_view utf8, float px) {
    float w = 0;
    for (char32_t c : bw::decodeUtf8(utf8))
        w += fonts.advance(c, px);
    return w;
}

struct Text {
    std::string utf8;
    float px = 0;
};

// The label at the largest size from kLabelPx down that fits `width`; a path still too long
// loses its leading characters, so the file name stays readable.
Text fitLabel(const bw::FontMetrics& fonts, const std::string& path, int width) {
    for (float px = kLabelPx; px >= kSmallestLabelPx; px -= 1)
        if (runWidth(fonts, path, px) <= static_cast<float>(width)) return {path, px};
    const std::u32string chars = bw::decodeUtf8(path);
    for (std::size_t cut = 1; cut < chars.size(); ++cut) {
        std::string shorter = "\u2026" + bw::encodeUtf8(std::u32string_view(chars).substr(cut));
        if (runWidth(fonts, shorter, kSmallestLabelPx) <= static_cast<float>(width))
            return {shorter, kSmallestLabelPx};
    }
    return {path, kSmallestLabelPx};
}

// Draws sheet rows [top, top + rows) into the top of a surface `surfaceHeight` rows tall: the
// draw list's y points up from the surface's bottom edge.
class BandPainter {
  public:
    BandPainter(bw::DrawList& list, int top, int rows, int surfaceHeight)
        : list_(list), top_(top), rows_(rows), surfaceHeight_(surfaceHeight) {}

    bool shows(const Box& b) const { return b.y < top_ + rows_ && b.bottom() > top_; }

    void quad(bw::TextureId texture, const Box& b, bw::Color color) {
        if (!shows(b)) return;
        const auto x0 = static_cast<float>(b.x);
        const auto x1 = static_cast<float>(b.x + b.width);
        const auto upper = static_cast<float>(surfaceHeight_ - (b.y - top_));
        const auto lower = upper - static_cast<float>(b.height);
        const bw::DrawVertex corners[4] = {{{x0, lower}, color, {0, 1}},
                                           {{x1, lower}, color, {1, 1}},
                                           {{x1, upper}, color, {1, 0}},
                                           {{x0, upper}, color, {0, 0}}};
        list_.addQuad(texture, corners);
    }

    // A text run centred in `area`, its box the run's advance by the face's height, as the
    // UI lays text out.
    void text(bw::TextureRegistry& textures, const bw::FontMetrics& fonts, const Text& t,
              const Box& area, bw::Color color) {
        const int w = static_cast<int>(std::lround(runWidth(fonts, t.utf8, t.px)));
        const int h = static_cast<int>(std::lround(fonts.ascent(t.px) + fonts.descent(t.px)));
        if (w <= 0 || h <= 0) return;
        const Box box{area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
        quad(textures.text(t.utf8, t.px), box, color);
    }

  private:
    bw::DrawList& list_;
    int top_, rows_, surfaceHeight_;
};

bool writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
        error = "could not write " + file.string() + " (" + std::strerror(errno) + ").";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (auto bad = parseArgs(argc, argv, options, help)) {
        std::fprintf(stderr, "%s: %s\n", kTool, bad->c_str());
        return 2;
    }
    if (help) {
        usage(stdout);
        return 0;
    }
    // Everything is drawn offscreen; no window is ever needed.
    setenv("SDL_VIDEODRIVER", "dummy", 0);

    std::string walkError;
    const auto paths = findPictures(options.art, walkError);
    if (!paths) {
        std::fprintf(stderr, "%s: %s\n", kTool, walkError.c_str());
        return 1;
    }
    if (paths->empty()) {
        std::fprintf(stderr, "%s: no SVG files under %s.\n", kTool, options.art.string().c_str());
        return 1;
    }

    const contact_sheet::Metrics metrics;
    const contact_sheet::Layout layout = contact_sheet::layoutSheet(*paths, metrics);

    // Picture errors are printed once, when first found; the renderer meets the same files
    // and would say the same sentence again.
    std::set<std::string, std::less<>> reported;
    int otherErrors = 0;
    bw::Log log([&](bw::LogLevel level, std::string_view text) {
        if (level == bw::LogLevel::Info || reported.count(text)) return;
        std::fprintf(stderr, "%s: %.*s\n", kTool, static_cast<int>(text.size()), text.data());
        if (level == bw::LogLevel::Error) ++otherErrors;
    });

    const int surfaceHeight = std::min(options.band, layout.height);
    bw::RendererOptions rendererOptions;
    rendererOptions.artDir = options.art;
    auto renderer =
        bw::Renderer::createOffscreen(layout.width, surfaceHeight, log, rendererOptions);
    if (!renderer) return 1;
    const bw::FontMetrics& fonts = renderer->fonts();

    // Each picture is fitted into its cell and asked for at that size, as the UI asks for an
    // image at its on-screen size. Loading it here once tells which files the engine refuses.
    std::vector<Box> drawn(layout.cells.size());  // where each picture lands on the sheet
    int failed = 0;
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const contact_sheet::Cell& cell = layout.cells[i];
        const fs::path file = renderer->resolvePicture(cell.path);
        const std::optional<bw::Vec2> natural = bw::pictureFileSize(file);
        drawn[i] =
            natural ? contact_sheet::fitInto(cell.picture, natural->x, natural->y) : cell.picture;
        std::string error;
        if (!bw::loadPicture(file, bw::TextureRegistry::quantize(drawn[i].width),
                             bw::TextureRegistry::quantize(drawn[i].height), error)) {
            ++failed;
            if (error.empty()) error = "Could not load the picture " + file.string() + ".";
            std::fprintf(stderr, "%s: %s\n", kTool, error.c_str());
            reported.insert(error);
        }
    }

    std::vector<Text> labels;
    labels.reserve(layout.cells.size());
    for (const contact_sheet::Cell& cell : layout.cells)
        labels.push_back(fitLabel(fonts, cell.path, cell.label.width - 2 * metrics.margin));

    bw::TextureRegistry textures;
    const bw::TextureId checker =
        textures.pixels(std::make_shared<const bw::Picture>(checkerboard(metrics.cell)));

    bw::Picture sheet(layout.width, layout.height);
    bw::DrawList list;
    list.clearColor = kBackground;
    for (const contact_sheet::Band& band : contact_sheet::bandsOf(layout.height, surfaceHeight)) {
        list.clear();
        BandPainter paint(list, band.top, band.height, surfaceHeight);
        for (const contact_sheet::Section& s : layout.sections)
            if (paint.shows(s.titleBox))
                paint.text(textures, fonts, {s.title, kTitlePx}, s.titleBox, kTitleColor);
        for (std::size_t i = 0; i < layout.cells.size(); ++i) {
            const contact_sheet::Cell& cell = layout.cells[i];
            if (!paint.shows({cell.picture.x, cell.picture.y, cell.picture.width,
                              cell.label.bottom() - cell.picture.y}))
                continue;
            const Box& d = drawn[i];
            paint.quad(checker, cell.picture, bw::Color::white());
            // A file that failed still goes through the renderer, which boxes it in magenta.
            paint.quad(textures.picture(cell.path, d.width, d.height), d, bw::Color::white());
            paint.text(textures, fonts, labels[i], cell.label, kLabelColor);
        }
        // Twice: the renderer settles a picture drawn at a steady size other than its raster
        // size into a resized copy on the second frame, and that is what a running game shows.
        renderer->render(list, textures);
        renderer->render(list, textures);
        const std::optional<bw::Picture> shot = renderer->capture();
        if (!shot || shot->width != sheet.width || shot->height < band.height) {
            std::fprintf(stderr, "%s: could not read back rows %d to %d of the sheet.\n", kTool,
                         band.top, band.top + band.height);
            return 1;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(sheet.width) * 4;
        std::copy_n(shot->rgba.begin(), rowBytes * static_cast<std::size_t>(band.height),
                    sheet.rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * band.top));
    }

    const auto png = renderer->encodePng(sheet);
    if (!png) {
        std::fprintf(stderr, "%s: could not encode the sheet of %dx%d pixels as PNG.\n", kTool,
                     sheet.width, sheet.height);
        return 1;
    }
    std::string writeError;
    if (!writeFile(options.out, *png, writeError)) {
        std::fprintf(stderr, "%s: %s\n", kTool, writeError.c_str());
        return 1;
    }
    const int total = static_cast<int>(layout.cells.size());
    std::printf("contact sheet: %s (%d of %d pictures)\n", options.out.string().c_str(),
                total - failed, total);
    return failed > 0 || otherErrors > 0 ? 1 : 0;
}
