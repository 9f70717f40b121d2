/*
 * Wraps std::getenv as a lookup function; an empty variable counts as set.
 */
#include "engine/platform/environment.h"

#include <cstdlib>

namespace bw {

EnvLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view may not be.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace bw
