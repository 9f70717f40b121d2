// The game's own content tables (assets/), read once for all the tests of a test program.
#pragma once

#include <memory>
#include <utility>

#include "engine/base/log.h"
#include "catalogue/content_tables.h"

namespace bw::test {

// Null when a table does not load (its error line went to a log of its own).
inline std::shared_ptr<const ContentTables> gameTables() {
    static const std::shared_ptr<const ContentTables> tables = [] {
        Log log;
        auto loaded = loadGameContentTables(log);
        return loaded ? std::make_shared<const ContentTables>(std::move(*loaded)) : nullptr;
    }();
    return tables;
}

}  // namespace bw::test
