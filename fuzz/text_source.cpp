// The XML text source on any resource text: it builds a table or leaves the source unbuilt with
// one error line, and every lookup after that answers (a text, or the key itself) in either
// language, without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "fuzz_support.h"
#include "localization/text_source.h"
#include "support/temp_folder.h"

using namespace bw;

namespace {

struct World {
    test::TempFolder folder{"texts"};
    fuzz::QuietLog quiet;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;  // one folder for the run; every input gets its own engine, since a
                         // failed read is logged once per engine run and cause
    world.folder.write("Table.xml", fuzz::asText(data, size));
    Engine engine{world.quiet.log, 1};
    DTextSource& source = engine.createObject("texts").addComponent<DTextSource>();
    source.resource = "Table";
    source.resourceFolder = world.folder.path();

    const int before = world.quiet.errors;
    source.Init(true);
    if (!source.inited()) BW_FUZZ_CHECK(world.quiet.errors == before + 1);

    for (const char* language : {"EN", "RU", "XX"}) {
        source.ChangeLanguage(language);
        const int total = source.KeysTotal();
        BW_FUZZ_CHECK(total >= 0);
        for (int i = -1; i <= total && i < 64; ++i)
            source.GetLocalText(i);
        for (const std::string& key : source.extraKeys)
            source.GetLocalText(key, {key, ""});
        source.GetLocalText("title");
    }
    return 0;
}
