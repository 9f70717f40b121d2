// The script parser on any text: it gives a script or one error with a line inside the text,
// never crashes, and every command it keeps honours the limits the runner relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/script.h"
#include "fuzz_support.h"

using namespace bw;

namespace {

// An upper bound for line numbers: '\r' and '\n' count separately, so "a\r\nb" gives 3, and empty
// text gives 1.
int lineCount(std::string_view text) {
    int lines = 1;
    for (char c : text)
        lines += c == '\n' || c == '\r';
    return lines;
}

// Walks the command tree, with the top level at depth 0. Bodies are visited even when empty, so a
// command at depth kMaxNesting already fails through its body's depth: the deepest commands
// allowed sit at kMaxNesting - 1.
void checkCommands(const std::vector<script::Command>& commands, int depth, int lines) {
    BW_FUZZ_CHECK(depth <= script::kMaxNesting);
    for (const script::Command& c : commands) {
        BW_FUZZ_CHECK(c.line >= 1 && c.line <= lines);
        // For kinds without a case in the switch below, being finite is all that is asked of
        // number.
        BW_FUZZ_CHECK(std::isfinite(c.number) && std::isfinite(c.seconds));
        BW_FUZZ_CHECK(std::isfinite(c.dx) && std::isfinite(c.dy));
        BW_FUZZ_CHECK(std::fabs(c.dx) <= script::kMaxDistance);
        BW_FUZZ_CHECK(std::fabs(c.dy) <= script::kMaxDistance);
        BW_FUZZ_CHECK(c.seconds >= 0 && c.seconds <= script::kMaxSeconds);
        BW_FUZZ_CHECK(c.finger >= 0 && c.finger <= script::kMaxFinger);
        // The limit on number depends on the kind: kMaxSeconds for Wait, kMaxCount for Frames and
        // Repeat.
        switch (c.kind) {
            case script::Command::Kind::Wait:
                BW_FUZZ_CHECK(c.number >= 0 && c.number <= script::kMaxSeconds);
                break;
            case script::Command::Kind::Frames:
            case script::Command::Kind::Repeat:
                BW_FUZZ_CHECK(c.number >= 0 && c.number <= script::kMaxCount);
                break;
            default:
                break;
        }
        if (c.kind != script::Command::Kind::Repeat) BW_FUZZ_CHECK(c.body.empty());
        checkCommands(c.body, depth + 1, lines);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    auto parsed = script::parse(text);
    if (auto* error = std::get_if<script::ParseError>(&parsed)) {
        BW_FUZZ_CHECK(!error->message.empty());
        BW_FUZZ_CHECK(error->message.find('\n') == std::string::npos);
        BW_FUZZ_CHECK(error->line >= 0 && error->line <= lineCount(text));
        return 0;
    }
    checkCommands(std::get<script::Script>(parsed).commands, 0, lineCount(text));

    // A target alone, and a comparison of any two words.
    const std::size_t half = size / 2;
    // The results are dropped, since only a crash counts here. With 5 bytes, half is 2: the first
    // word gets 2 bytes and the second 3. An input of one byte leaves the first word empty.
    script::parseTarget(text.substr(0, half));
    script::toNumber(text.substr(half));
    for (auto op : {script::CompareOp::Equal, script::CompareOp::Less, script::CompareOp::Contains})
        script::compare(text.substr(0, half), op, text.substr(half));
    return 0;
}
