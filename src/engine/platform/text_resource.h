// Text resources by name: the XML files under the asset folder's texts/ that the game reads
// whole, such as the localisation table "Localization".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace bw {

// The asset folder's texts/ (see engine/base/data_folders.h).
std::filesystem::path textResourceFolder();

// The file's bytes as they are. None, after one error line naming the name or the file, when
// the name is empty or has a folder in it ('/', '\' or ".."), or the file is missing or cannot
// be read.
std::optional<std::string> loadTextResource(std::string_view name, Log& log);
// The same from another folder.
std::optional<std::string> loadTextResource(std::string_view name,
                                            const std::filesystem::path& folder, Log& log);

}  // namespace bw
