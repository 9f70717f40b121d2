/*
 * Pins down the exact text that the number, clock and file name formatters give, then what SFun
 * and MyUtils find or pick among objects, list elements and sound sources. The format tests run
 * tables or single values through plain functions and need no engine. The object and sound tests
 * each make their own Tree or Sources on top of GameFixture, whose members are created from the
 * ones above them, so their order counts. A search or pick with no match is expected to give null.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/game_fixture.h"
#include "util/formats.h"
#include "util/my_utils.h"
#include "util/sfun.h"

namespace bw::test {
namespace {

// The text has at most seven significant digits, without trailing zeros. From 1E+07 up and at
// 1E-05 and below it takes the exponent form, with a sign and at least two exponent digits;
// 9999999 and 0.0001 are still written out.
TEST(Formats, GeneralFormatOfAFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {12345, "12345"},
        {12345678, "1.234568E+07"},
        {9999999, "9999999"},
        {10000000, "1E+07"},
        {12000000, "1.2E+07"},
        {0.5f, "0.5"},
        {-3, "-3"},
        {0, "0"},
        {100, "100"},
        {123.456f, "123.456"},
        {3.14159265f, "3.141593"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {-2.5e-7f, "-2.5E-07"},
        {1e20f, "1E+20"},
        {1234567.5f, "1234568"},  // a tie goes to the even digit
        {1234568.5f, "1234568"},
        {9999999.5f, "1E+07"},  // rounding carries into the exponent form
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloatGeneral(c.value), c.text) << c.value;
}

// The whole number goes through the float format above, so from eight digits on the text is
// rounded and changes form.
TEST(Formats, CounterShowsAWholeNumberThroughAFloat) {
    EXPECT_EQ(formatCounter(12345), "12345");
    EXPECT_EQ(formatCounter(12345678), "1.234568E+07");
    EXPECT_EQ(formatCounter(0), "0");
    EXPECT_EQ(formatCounter(-42), "-42");
}

TEST(Formats, ClockOfADurationToTheMillisecond) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {65.4f, "01:05"}, {3725, "02:05"},     {29.984f, "00:29"},  {0, "00:00"},
        {-3, "00:00"},    {59.9996f, "01:00"}, {59.9994f, "00:59"}, {3599, "59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatClock(c.seconds), c.text) << c.seconds;
}

// 12.3456 seconds are 12345.6 ms, which becomes 123456 without the dot. 10800 seconds are 1.08E+07
// ms in the general format, so the exponent stays in the name.
TEST(Formats, ShareFileNameIsTheMillisecondsWithoutDots) {
    EXPECT_EQ(shareFileName(12.3456f), "img_123456");
    EXPECT_EQ(shareFileName(20), "img_20000");
    EXPECT_EQ(shareFileName(10800), "img_108E+07");
    EXPECT_EQ(shareFileName(0), "img_0");
}

struct Tree : GameFixture {
    GameObject& root = engine.createObject("root");
    GameObject& a = engine.createObject("a", &root);
    GameObject& hidden = engine.createObject("hidden", &a);
    GameObject& deep = engine.createObject("target", &hidden);
    GameObject& b = engine.createObject("target", &root);
    // Switching off `hidden` puts `deep` below an inactive object, so finding it shows that the
    // search goes through inactive ones.
    Tree() { hidden.setActive(false); }
};

// The start object itself can be the match. Names are compared whole and with case, and an empty
// name matches nothing here.
TEST(SFun, GetChildObjectSearchesDepthFirstIncludingInactive) {
    Tree t;
    EXPECT_EQ(SFun::getChildObject(t.root, "root"), &t.root);
    // The one under the first child comes before the later, shallower sibling.
    EXPECT_EQ(SFun::getChildObject(t.root, "target"), &t.deep);
    EXPECT_EQ(SFun::getChildObject(t.a, "hidden"), &t.hidden);
    EXPECT_EQ(SFun::getChildObject(t.root, "Target"), nullptr);
    // "b" is the name of the member alone; the object it refers to is called "target".
    EXPECT_EQ(SFun::getChildObject(t.a, "b"), nullptr);
    EXPECT_EQ(SFun::getChildObject(t.root, ""), nullptr);
}

// The result points into the list, so the list has to outlive it; an empty list gives null.
TEST(MyUtils, RandomElementOfEmptySingleAndLongerLists) {
    Random random(7);
    EXPECT_EQ(MyUtils::RandomElement(random, std::vector<std::string>{}), nullptr);
    const std::vector<std::string> one{"only"};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(MyUtils::RandomElement(random, one), &one[0]);
    const std::vector<int> three{1, 2, 3};
    std::set<int> seen;
    // With even picks, the chance that 300 draws miss one of three elements is far below one in a
    // billion.
    for (int i = 0; i < 300; ++i)
        seen.insert(*MyUtils::RandomElement(random, three));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

// Two sources share the clip name "click", so the tests can tell which of them is picked: the
// earlier one in `list`.
struct Sources : GameFixture {
    GameObject& holder = engine.createObject("sounds");
    AudioSource& empty = holder.addComponent<AudioSource>();
    AudioSource& click = holder.addComponent<AudioSource>("click");
    AudioSource& click2 = holder.addComponent<AudioSource>("click");
    AudioSource& missing = holder.addComponent<AudioSource>("no_such_sound");
    std::vector<Ref<AudioSource>> list{empty, click, click2, missing};
};

TEST(MyUtils, SourcePickers) {
    Sources s;
    EXPECT_EQ(MyUtils::GetElementAtName(s.list, "click"), &s.click);
    EXPECT_EQ(MyUtils::GetElementAtName(s.list, "Click"), nullptr);
    EXPECT_EQ(MyUtils::GetElementAtName(s.list, ""), nullptr);  // a source without a clip
    // A source holds the name it was given, also when no sound file goes by it.
    EXPECT_EQ(MyUtils::GetElementAtName(s.list, "no_such_sound"), &s.missing);
    EXPECT_EQ(MyUtils::GetEmptySrc(s.list), &s.empty);
    EXPECT_EQ(MyUtils::GetNotPlaying(s.list), &s.empty);
    // Giving this source a clip leaves none empty, as `missing` counts by its name too. Once it
    // plays, the next source in the list is the first one not playing.
    s.empty.setClip("popOn");
    s.empty.play();
    EXPECT_EQ(MyUtils::GetEmptySrc(s.list), nullptr);
    EXPECT_EQ(MyUtils::GetNotPlaying(s.list), &s.click);

    const std::vector<Ref<AudioSource>> none;
    EXPECT_EQ(MyUtils::GetElementAtName(none, "click"), nullptr);
    EXPECT_EQ(MyUtils::GetEmptySrc(none), nullptr);
    EXPECT_EQ(MyUtils::GetNotPlaying(none), nullptr);
}

}  // namespace
}  // namespace bw::test
