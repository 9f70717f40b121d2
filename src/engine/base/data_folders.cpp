#include "engine/base/data_folders.h"

#include <system_error>

namespace bw {

namespace fs = std::filesystem;

#ifdef BW_DATA_BESIDE_PROGRAM

namespace {

// The folder of the running program; the current folder when the system does not say.
fs::path installedDataFolder() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : program.parent_path()) / BW_DATA_BESIDE_PROGRAM;
}

}  // namespace

fs::path assetFolder() {
    return installedDataFolder();
}

fs::path generatedAssetFolder() {
    return installedDataFolder();
}

#else

fs::path assetFolder() {
    return BW_ASSET_DIR;
}

fs::path generatedAssetFolder() {
    return BW_GENERATED_ASSET_DIR;
}

#endif

fs::path pagesFolder() {
    return generatedAssetFolder() / "pages";
}

}  // namespace bw
