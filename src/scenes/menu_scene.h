// The menu scene, built in code.
#pragma once

#include "engine/core/engine.h"
#include "catalogue/content_tables.h"

namespace bw {

void buildMenuScene(Engine& engine, const ContentTables& tables);

}  // namespace bw
