/*
 * Checks how script text is read, without running a script. Accepted text becomes a Script, a list
 * of commands in which a repeat holds its own commands in its body; refused text becomes a
 * ParseError with a line and a message. Tests of good text go through parseOk, while tests of bad
 * text keep the result of parse and take the error out of it. The remaining tests read a target by
 * itself, turn key names into keys and back, and compare two values given as text. The tests share
 * no state, so they can run in any order.
 */
#include "app/script.h"

#include <gtest/gtest.h>

namespace bw::script {
namespace {

// A refused script is recorded as a test failure with the parser's line and message, and an empty
// Script comes back, because ADD_FAILURE does not stop the caller. Callers that index into the
// commands must therefore assert the count first. A call whose result is dropped checks just that
// the text is accepted.
Script parseOk(std::string_view text) {
    auto result = parse(text);
    if (auto* err = std::get_if<ParseError>(&result)) {
        ADD_FAILURE() << "line " << err->line << ": " << err->message;
        return {};
    }
    return std::get<Script>(std::move(result));
}

TEST(ScriptParse, SmallScriptWithBlocksCommentsAndQuotes) {
    const Script s = parseOk(
        "# a comment line\n"
        "wait 0.5\n"
        "repeat 3   # inline comment\n"
        "  drag @DugController[1] 0 -200 0.2\n"
        "  frames 2\n"
        "end\n"
        "\n"
        "expect @Manager.timeText.text == \"00:29 # not a comment\"\n"
        "key escape\n"
        "quit\n");
    // Ten lines give five commands: the comment and the blank line give none, and drag and frames
    // belong to the body of the repeat, whose end is not a command either.
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].kind, Command::Kind::Wait);
    EXPECT_DOUBLE_EQ(s.commands[0].number, 0.5);

    const Command& repeat = s.commands[1];
    EXPECT_EQ(repeat.kind, Command::Kind::Repeat);
    EXPECT_EQ(repeat.number, 3);
    ASSERT_EQ(repeat.body.size(), 2u);
    const Command& drag = repeat.body[0];
    EXPECT_EQ(drag.kind, Command::Kind::Drag);
    EXPECT_EQ(drag.line, 4);
    ASSERT_TRUE(drag.target);
    // "@DugController[1]" is taken apart: the @ becomes the kind, the brackets become the index,
    // and the name keeps neither.
    EXPECT_EQ(drag.target->kind, Target::Kind::Type);
    EXPECT_EQ(drag.target->name, "DugController");
    EXPECT_EQ(drag.target->index, 1);
    EXPECT_DOUBLE_EQ(drag.dy, -200);
    EXPECT_DOUBLE_EQ(drag.seconds, 0.2);

    const Command& expect = s.commands[2];
    EXPECT_EQ(expect.kind, Command::Kind::Expect);
    EXPECT_EQ(expect.op, CompareOp::Equal);
    // Inside quotes a # is text, unlike the one after "repeat 3", and the quotes themselves are
    // dropped.
    EXPECT_EQ(expect.expected, "00:29 # not a comment");
    EXPECT_EQ(expect.target->fields, (std::vector<std::string>{"timeText", "text"}));
    EXPECT_EQ(s.commands[4].kind, Command::Kind::Quit);
}

TEST(ScriptParse, HeldFingersKeysSetAndWaitUntil) {
    const Script s = parseOk(
        "down Canvas/Teat finger 2\n"
        "move 0 -80 0.2 finger 2\n"
        "move 5 5\n"
        "up finger 2\n"
        "drag @Teat 0 -10 finger 1\n"
        "keydown escape\n"
        "keyup escape\n"
        "set @Probe.word \"two words\"\n"
        "waituntil Canvas/Popup.activeSelf == true\n"
        "waituntil @Probe.count >= 3 0.5\n"
        "repeat 1\n"
        "  quit\n"
        "end\n");
    // The quit sits in the body of the repeat, so it is not a twelfth command here.
    ASSERT_EQ(s.commands.size(), 11u);
    using K = Command::Kind;
    const Command& down = s.commands[0];
    // The script word is "down", but its kind is called Press.
    EXPECT_EQ(down.kind, K::Press);
    EXPECT_EQ(down.finger, 2);
    EXPECT_EQ(down.target->name, "Canvas/Teat");
    const Command& move = s.commands[1];
    EXPECT_EQ(move.kind, K::Move);
    EXPECT_DOUBLE_EQ(move.dy, -80);
    EXPECT_DOUBLE_EQ(move.seconds, 0.2);
    EXPECT_EQ(move.finger, 2);
    EXPECT_EQ(s.commands[2].finger, 0);  // the mouse unless told
    // A move without a time gets 0 seconds.
    EXPECT_DOUBLE_EQ(s.commands[2].seconds, 0);
    EXPECT_EQ(s.commands[3].kind, K::Up);
    EXPECT_EQ(s.commands[3].finger, 2);
    EXPECT_EQ(s.commands[4].kind, K::Drag);
    EXPECT_EQ(s.commands[4].finger, 1);
    EXPECT_EQ(s.commands[5].kind, K::KeyDown);
    EXPECT_EQ(s.commands[5].key, bw::Key::Escape);
    EXPECT_EQ(s.commands[6].kind, K::KeyUp);
    EXPECT_EQ(s.commands[7].kind, K::Set);
    // For set, `expected` carries the value to write; the same field holds the right-hand side of
    // expect and waituntil.
    EXPECT_EQ(s.commands[7].expected, "two words");
    const Command& until = s.commands[8];
    EXPECT_EQ(until.kind, K::WaitUntil);
    EXPECT_EQ(until.op, CompareOp::Equal);
    EXPECT_EQ(until.expected, "true");
    // The time limit shares `seconds` with the other commands. Left out, it is kDefaultWaitUntil;
    // the next waituntil ends in 0.5 and gets that instead.
    EXPECT_DOUBLE_EQ(until.seconds, kDefaultWaitUntil);
    EXPECT_DOUBLE_EQ(s.commands[9].seconds, 0.5);
    EXPECT_EQ(s.commands[10].body[0].kind, K::Quit);
}

TEST(ScriptParse, KeyNamesRoundTrip) {
    for (const char* name :
         {"escape", "enter", "space", "left", "right", "up", "down", "f1", "f2", "f12"}) {
        const auto key = keyNamed(name);
        ASSERT_TRUE(key) << name;
        // Both sides are C strings, so the characters are compared and not the pointers.
        EXPECT_STREQ(keyName(*key), name);
    }
    // Names are matched with their case, so the capital makes this one unknown.
    EXPECT_FALSE(keyNamed("Escape"));
}

TEST(ScriptParse, NestedRepeat) {
    const Script s = parseOk("repeat 2\nrepeat 3\nframes 1\nend\nend\n");
    ASSERT_EQ(s.commands.size(), 1u);
    // The first end closes the inner repeat and the second the outer one, so the outer body holds
    // one command and frames lies a level below it.
    ASSERT_EQ(s.commands[0].body.size(), 1u);
    EXPECT_EQ(s.commands[0].body[0].number, 3);
    EXPECT_EQ(s.commands[0].body[0].body.size(), 1u);
}

TEST(ScriptParse, BadLinesNameTheirLine) {
    struct Case {
        const char* source;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"wait\n", 1, "takes 1 argument"},
        {"frames 1\nfly away\n", 2, "unknown command 'fly'"},
        {"wait soon\n", 1, "not a number"},
        {"frames 2.5\n", 1, "whole number"},
        {"wait -1\n", 1, "0 seconds or more"},
        {"end\n", 1, "without 'repeat'"},
        {"frames 1\nrepeat 2\nframes 1\n", 2, "without 'end'"},
        {"expect @Manager.countBucket =~ 1\n", 1, "not a comparison"},
        {"expect @Manager.countBucket == \"1\n", 1, "not closed"},
        {"tap @Dug[x]\n", 1, "not a target"},
        {"tap a//b\n", 1, "not a target"},
        {"tap @Manager..x\n", 1, "not a target"},
        {"key banana\n", 1, "unknown key 'banana'"},
        {"keyup\n", 1, "takes 1 argument"},
        {"move 1\n", 1, "2 to 3 arguments"},
        {"move 1 2 -1\n", 1, "0 seconds or more"},
        {"up Canvas/Teat\n", 1, "takes 0 arguments"},
        {"down @Teat finger\n", 1, "takes 1 argument, got 2"},
        {"down @Teat finger one\n", 1, "'one' is not a finger number (0 to 31)"},
        {"up finger 32\n", 1, "'32' is not a finger number"},
        {"frames 1 finger 2\n", 1, "takes 1 argument, got 3"},  // not a pointer command
        {"set @Probe 1\n", 1, "'set' needs a field to write"},
        {"set @Probe.count\n", 1, "takes 2 arguments"},
        {"waituntil @Probe.count == 1 0\n", 1, "more than 0 seconds"},
        {"waituntil @Probe.count is 1\n", 1, "not a comparison"},
        {"frames 1\nquit\n\nexpect @Probe.count == 1\n", 4,
         "'expect' comes after 'quit' on line 2 and would never run"},
        {"repeat 2\nquit\nend\nframes 1\n", 4, "after 'quit' on line 2"},
        {"screenshot shot.jpg\n", 1, ".png"},
        {"drag @Dug 1\n", 1, "3 to 4 arguments"},
    };
    for (const Case& c : cases) {
        auto result = parse(c.source);
        auto* err = std::get_if<ParseError>(&result);
        ASSERT_NE(err, nullptr) << c.source;
        EXPECT_EQ(err->line, c.line) << c.source;
        // Just a fragment is looked for, so the wording around it may change without touching the
        // table.
        EXPECT_NE(err->message.find(c.fragment), std::string::npos)
            << c.source << " gave: " << err->message;
    }
}

TEST(ScriptParse, RepeatsNestOnlySoDeep) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "repeat 1\n";
        text += "frames 1\n";
        for (int i = 0; i < depth; ++i)
            text += "end\n";
        return text;
    };
    // The limit itself is still accepted; one level more is not.
    parseOk(nested(kMaxNesting));
    // Deep enough to overflow the stack when run or destroyed, were it accepted.
    for (const int depth : {kMaxNesting + 1, 1'000'000}) {
        auto result = parse(nested(depth));
        auto* err = std::get_if<ParseError>(&result);
        ASSERT_NE(err, nullptr) << depth;
        // Both depths must report the first repeat past the limit. For the million-deep text that
        // is far from its last repeat, so a parser that noticed the depth only at the end would
        // fail here.
        EXPECT_EQ(err->line, kMaxNesting + 1);
        EXPECT_EQ(err->message,
                  "'repeat' blocks nest more than " + std::to_string(kMaxNesting) + " deep");
    }
}

TEST(ScriptParse, AbsurdTimesCountsAndDistancesAreRefused) {
    // Each value is a well-formed number that is too large. 3601 and 1000001 lie just past the
    // limits for seconds and frames, -2e5 shows that distances are limited in both directions, and
    // 1e39 fits a double but not a float.
    const char* sources[] = {
        "wait 1e300\n",
        "wait 3601\n",
        "frames 1000001\n",
        "repeat 2000000\n",
        "drag @Dug 0 1 1e17\n",
        "drag @Dug 0 1 1e300\n",
        "drag @Dug 1e39 0\n",
        "drag @Dug 0 -2e5\n",
        "move 1e7 0\n",
        "move 0 0 5000\n",
        "waituntil @P.x == 1 1e9\n",
    };
    for (const char* source : sources) {
        auto result = parse(source);
        auto* err = std::get_if<ParseError>(&result);
        ASSERT_NE(err, nullptr) << source;
        EXPECT_EQ(err->line, 1) << source;
        EXPECT_NE(err->message.find("at most"), std::string::npos)
            << source << " gave: " << err->message;
    }
    // Values exactly on the limits pass: 3600 seconds, 1000000 frames, and a distance of 100000
    // with either sign.
    parseOk("wait 3600\nframes 1000000\ndrag @Dug 100000 -100000 3600\n");
}

TEST(ScriptParse, ByteOrderMarkAndEveryLineEndAreAccepted) {
    // The literal is split after \xBF because the f of "frames" is a hex digit and would otherwise
    // be read as part of the escape.
    const Script s = parseOk(
        "\xEF\xBB\xBF"
        "frames 1\rwait 0.5\r\nframes 2\nquit\r");
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].kind, Command::Kind::Frames);
    EXPECT_EQ(s.commands[1].line, 2);
    EXPECT_EQ(s.commands[2].line, 3);
    EXPECT_EQ(s.commands[3].line, 4);
}

TEST(ScriptParse, EchoedTextIsEscapedAndCut) {
    // Gives "parsed" when the text is accepted, so a missing error shows up as a plain mismatch.
    // The message is returned by value, since the result it sits in ends with the call.
    auto message = [](std::string_view source) {
        auto result = parse(source);
        auto* err = std::get_if<ParseError>(&result);
        return err ? err->message : std::string("parsed");
    };
    // The length is passed because the text holds a zero byte; measured as a C string it would
    // stop after "fly". The eight bytes are f, l, y, 0, 1, the space, the digit and the newline.
    EXPECT_EQ(message(std::string_view("fly\0\x01 1\n", 8)), "unknown command 'fly\\0\\x01'");
    const std::string big(10'000'000, 'a');
    const std::string cut = message(big + "\n");
    // Ten million letters go in, yet the message stays under 120 characters: the start of the word
    // is kept and "..." marks the cut.
    EXPECT_LT(cut.size(), 120u);
    EXPECT_NE(cut.find("unknown command 'aaaa"), std::string::npos) << cut;
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
    // The script has a backslash and an n between its quotes, and the message shows those two
    // characters, not a line break.
    EXPECT_EQ(message("lang \"a\\nb\"\n"),
              "unknown language 'a\\nb' (a code such as en, ru or pt_BR)");
}

TEST(ScriptParse, LanguagesAreCheckedWhenParsed) {
    EXPECT_EQ(parseOk("lang ru\nlang pt_BR\n").commands.size(), 2u);
    // The bad code is on the second line and is reported by parse itself, so the frames command
    // before it never gets to run.
    auto result = parse("frames 1\nlang xx\n");
    auto* err = std::get_if<ParseError>(&result);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->line, 2);
    EXPECT_EQ(err->message, "unknown language 'xx' (a code such as en, ru or pt_BR)");
}

TEST(ScriptTarget, Forms) {
    auto path = parseTarget("Canvas/Panel/Play.Button.interactable");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->kind, Target::Kind::Path);
    // The path keeps its slashes and ends at the first dot. What follows is split at the dots, so
    // "Button" is simply the first field.
    EXPECT_EQ(path->name, "Canvas/Panel/Play");
    EXPECT_EQ(path->fields, (std::vector<std::string>{"Button", "interactable"}));

    auto type = parseTarget("@Manager");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->kind, Target::Kind::Type);
    // Without brackets the index is 0.
    EXPECT_EQ(type->index, 0);
    EXPECT_TRUE(type->fields.empty());

    auto pref = parseTarget("prefs:this_call_lock_key_cheese_2");
    ASSERT_TRUE(pref);
    EXPECT_EQ(pref->kind, Target::Kind::Prefs);
    EXPECT_EQ(pref->name, "this_call_lock_key_cheese_2");
}

// Both sides arrive as text. Where both read as numbers they are compared as numbers with a small
// tolerance: 0.099999994 equals 0.1, but 0.12 does not. Otherwise the text decides: "00:29" is not
// a number, "True" differs from "true" by case, and an empty text is not equal to "0".
TEST(ScriptCompare, NumbersAsNumbersTextAsText) {
    struct Case {
        const char* actual;
        CompareOp op;
        const char* expected;
        bool result;
    };
    const Case cases[] = {
        {"1", CompareOp::Equal, "1.0", true},
        {"0.099999994", CompareOp::Equal, "0.1", true},
        {"0.12", CompareOp::Equal, "0.1", false},
        {"10", CompareOp::Greater, "9", true},  // as text "10" < "9"
        {"2", CompareOp::LessEqual, "2", true},
        {"3", CompareOp::Less, "2", false},
        {"00:29", CompareOp::Equal, "00:29", true},
        {"00:29", CompareOp::NotEqual, "00:30", true},
        {"abc", CompareOp::Less, "abd", true},
        {"True", CompareOp::Equal, "true", false},
        {"1|3", CompareOp::Contains, "|", true},
        {"1|3", CompareOp::Contains, "4", false},
        {"", CompareOp::Equal, "", true},
        {"", CompareOp::Equal, "0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare(c.actual, c.op, c.expected), c.result)
            << c.actual << " " << toString(c.op) << " " << c.expected;
    }
}

}  // namespace
}  // namespace bw::script
