/*
 * Reads a named XML file whole from a texts folder and hands back its bytes. The two-argument form
 * only supplies the default folder, so the name check, the lookup and the error lines live in the
 * other one.
 */
#include "engine/platform/text_resource.h"

#include <system_error>

#include "engine/base/data_folders.h"
#include "engine/base/file.h"

namespace bw {

namespace fs = std::filesystem;

fs::path textResourceFolder() {
    return assetFolder() / "texts";
}

std::optional<std::string> loadTextResource(std::string_view name, Log& log) {
    return loadTextResource(name, textResourceFolder(), log);
}

std::optional<std::string> loadTextResource(std::string_view name, const fs::path& folder,
                                            Log& log) {
    if (name.empty()) {
        log.error("A text resource needs a name, such as Localization; the name given is empty.");
        return std::nullopt;
    }
    // This looks at the characters alone, so a name such as "a..b" is refused too, although it
    // holds no folder.
    if (name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        log.error("'" + std::string(name) +
                  "' is not a text resource name: give the bare name of a file in " +
                  folder.string() + ", without folders or '..'.");
        return std::nullopt;
    }
    const fs::path file = folder / (std::string(name) + ".xml");
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        log.error("The text resource " + std::string(name) + " is missing: there is no file " +
                  file.string() + ".");
        return std::nullopt;
    }
    std::optional<std::string> text;
    // A folder called NAME.xml passes the existence check above. It is not read, so text stays
    // empty and it gets the same error line as a failed read.
    if (fs::is_regular_file(file, ec)) text = readWholeFile(file);
    if (!text) log.error("The text resource file " + file.string() + " cannot be read.");
    return text;
}

}  // namespace bw
