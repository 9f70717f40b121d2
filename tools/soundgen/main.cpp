// bw_soundgen OUTPUT_DIR: synthesises every sound of the game into OUTPUT_DIR/NAME.wav.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "soundgen/sounds.h"
#include "soundgen/wav.h"

// Bad arguments are counted instead of ending the loop, so one run reports them all; --help ends
// it at once with 0, even after a complaint. Exit code 2 means bad arguments, 1 a folder or file
// that could not be written.
int main(int argc, char** argv) {
    std::string folder;
    int bad = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: bw_soundgen OUTPUT_DIR\n");
            return 0;
        }
        // A lone "-" counts as an option too, so a folder starting with a dash has to be given as
        // ./-name.
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "bw_soundgen: unknown option '%s'.\n", arg.c_str());
            ++bad;
        } else if (arg.empty()) {
            std::fprintf(stderr, "bw_soundgen: the output folder name is empty.\n");
            ++bad;
        } else if (!folder.empty()) {
            std::fprintf(stderr,
                         "bw_soundgen: unexpected argument '%s' (one output folder only).\n",
                         arg.c_str());
            ++bad;
        } else {
            folder = arg;
        }
    }
    // Printed only if nothing else was wrong, as a rejected argument may be the intended folder.
    if (folder.empty() && bad == 0) {
        std::fprintf(stderr,
                     "bw_soundgen: missing the output folder (usage: bw_soundgen OUTPUT_DIR).\n");
        return 2;
    }
    if (bad > 0) return 2;

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "bw_soundgen: cannot create the folder '%s': %s.\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    // All clips are rendered before the first is written; a failed write stops here and leaves the
    // earlier files in place.
    for (const soundgen::Sound& sound : soundgen::renderAll()) {
        const std::string path = (std::filesystem::path(folder) / (sound.name + ".wav")).string();
        if (!soundgen::writeWav(path, sound.samples)) {
            std::fprintf(stderr, "bw_soundgen: cannot write '%s'.\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
