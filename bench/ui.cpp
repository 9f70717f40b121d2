// Rich text costs: parsing a text with a link per word, where each link is a style of its own.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/text_layout.h"

namespace {

std::string linkPerWord(int links) {
    std::string text;
    for (int i = 0; i < links; ++i)
        text += "<link=w" + std::to_string(i) + ">word</link> ";
    return text;
}

// Twice the links should take about twice the time.
void BM_ParseRichTextLinks(benchmark::State& state) {
    const std::string text = linkPerWord(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bw::StyledText t = bw::parseRichText(text);
        benchmark::DoNotOptimize(t.styles.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseRichTextLinks)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

}  // namespace
