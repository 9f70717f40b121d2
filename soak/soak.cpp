// The soak: the real game, headless, played round after round (soak/round.script: every scene,
// strokes, the machine, popups, flavours, products, a language switch) for a given time. After a
// warm-up that fills the caches, resident memory must stay within a few MB, nothing may be
// logged as an error, and every round's checks must hold. Prints "soak.rss_growth: X MB".
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/runner.h"
#include "engine/base/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    double seconds = 600;
    double limitMb = 4;
    fs::path round = BW_SOAK_ROUND;
    bool trace = false;
};

const char* kUsage =
    "usage: brindlewick_soak [--seconds N] [--limit-mb MB] [--round FILE] [--trace]\n"
    "  plays FILE (default soak/round.script) round after round for N seconds (default 600) and\n"
    "  fails when resident memory grows by more than MB (default 4) after the warm-up, when\n"
    "  anything is logged as an error, or when a round's checks fail; --trace prints the memory\n"
    "  after every round\n";

std::optional<double> positive(std::string_view text) {
    char* end = nullptr;
    const std::string s(text);
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(v > 0) || v > 1e7) return std::nullopt;
    return v;
}

// Resident memory in MB, after handing freed pages back so that only memory still in use counts.
double residentMb() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--trace") {
            settings.trace = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "brindlewick_soak: " << arg << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string_view value = argv[++i];
        std::optional<double> number = positive(value);
        if (arg == "--round") {
            settings.round = value;
        } else if ((arg == "--seconds" || arg == "--limit-mb") && number) {
            (arg == "--seconds" ? settings.seconds : settings.limitMb) = *number;
        } else {
            std::cerr << "brindlewick_soak: bad switch or value: " << arg << " " << value << "\n"
                      << kUsage;
            return 2;
        }
    }

    std::string problem;
    const std::optional<bw::script::Script> round = bw::app::loadScript(settings.round, problem);
    if (!round) {
        std::cerr << "brindlewick_soak: " << problem << "\n";
        return 2;
    }
    std::optional<bw::test::TempFolder> data;
    try {
        data.emplace("bw-soak");
    } catch (const fs::filesystem_error& e) {
        std::cerr << "brindlewick_soak: cannot make a data folder: " << e.what() << "\n";
        return 1;
    }

    int errors = 0;
    bw::Log log([&errors](bw::LogLevel level, std::string_view line) {
        if (level != bw::LogLevel::Error) return;
        ++errors;
        std::cerr << "soak: error logged: " << line << "\n";
    });
    bw::app::AppOptions options;
    options.headless = true;
    options.dataDir = data->path();
    options.seed = 1;
    options.scene = 0;
    options.ads = bw::app::AdsMode::Off;  // no interstitial stops a round at random
    std::unique_ptr<bw::app::App> app = bw::app::App::create(options, log);
    if (!app) {
        std::cerr << "brindlewick_soak: the game does not start\n";
        return 1;
    }

    // The warm-up: two rounds at least (both languages' texts, every picture and sound loaded),
    // and a fifth of the time.
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(settings.seconds);
    const auto warm = start + std::chrono::duration<double>(settings.seconds / 5);
    int rounds = 0;
    std::int64_t frames = 0;
    std::optional<double> baseline;
    double last = 0, peak = 0;
    do {
        bw::app::ScriptRunner runner(*app, std::cout, std::cerr);
        if (runner.run(*round) != bw::app::kExitOk) {
            std::cerr << "soak: round " << rounds + 1 << " of " << settings.round.string()
                      << " failed\n";
            return 1;
        }
        ++rounds;
        frames += runner.framesRun();
        last = residentMb();
        if (settings.trace) {
            // Memory in use by malloc beside what is resident tells a leak from fragmentation.
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "soak: round %d: resident %.2f MB, malloc in use %.2f MB\n",
                         rounds, last,
                         static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
        }
        if (!baseline && rounds >= 2 && Clock::now() >= warm) baseline = last;
        if (baseline && last > peak) peak = last;
    } while (Clock::now() < end || !baseline || rounds < 4);

    const double growth = peak - *baseline;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "soak: %d rounds, %lld frames in %.0f s; resident %.1f MB after the warm-up, "
        "%.1f MB at most after it, %.1f MB at the end\n",
        rounds, static_cast<long long>(frames), seconds, *baseline, peak, last);
    std::printf("soak.rss_growth: %.2f MB\n", growth);
    std::fflush(stdout);
    bool ok = true;
    if (growth > settings.limitMb) {
        std::fprintf(stderr,
                     "soak: resident memory grew by %.2f MB after the warm-up (at most "
                     "%.2f MB allowed)\n",
                     growth, settings.limitMb);
        ok = false;
    }
    if (errors > 0) {
        std::fprintf(stderr, "soak: %d error line%s logged\n", errors, errors == 1 ? "" : "s");
        ok = false;
    }
    return ok ? 0 : 1;
}
