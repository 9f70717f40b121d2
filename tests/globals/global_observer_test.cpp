/*
 * Checks the game settings that each engine holds: their starting values, the table of seven
 * levels and the mapping from level number to name. GlobalObserver::of() gives the same object for
 * the same engine, so a write made through one reference is seen through the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "globals/global_observer.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

TEST(GlobalObserver, FreshEngineStartsInTheFreeModeWithTheFirstAnimal) {
    GameFixture f;
    GlobalObserver& g = GlobalObserver::of(f.engine);
    EXPECT_EQ(g.actual_type, type_game::statical);
    EXPECT_EQ(g.numeric_value, 1);
    g.actual_type = type_game::timer;
    g.numeric_value = 4;
    EXPECT_EQ(&GlobalObserver::of(f.engine), &g);
    EXPECT_EQ(GlobalObserver::of(f.engine).numeric_value, 4);

    // Created after the first engine was switched to the timer mode, so state shared between
    // engines would show up here.
    GameFixture other;
    EXPECT_EQ(GlobalObserver::of(other.engine).actual_type, type_game::statical);
}

TEST(GlobalObserver, LevelTable) {
    GameFixture f;
    const std::vector<Levels>& levels = GlobalObserver::of(f.engine).levelList;
    ASSERT_EQ(levels.size(), 7u);
    const float times[] = {30, 45, 40, 40, 30, 30, 20};
    const float buckets[] = {1, 2, 2, 3, 3, 4, 4};
    float totalTime = 0, totalBuckets = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // A row's position equals the value of its name, so the order of the table matters.
        EXPECT_EQ(levels[i].thisName, static_cast<levelName>(i));
        EXPECT_EQ(levels[i].time, times[i]);
        EXPECT_EQ(levels[i].BucketCount, buckets[i]);
        totalTime += levels[i].time;
        totalBuckets += levels[i].BucketCount;
    }
    // The sums are of small whole numbers, which float holds exactly, so comparing for equality is
    // sound.
    EXPECT_EQ(totalTime, 235);
    EXPECT_EQ(totalBuckets, 19);
}

TEST(GlobalObserver, GetLNNamesLevelsOneToSeven) {
    EXPECT_EQ(GlobalObserver::getLN(1), levelName::l1);
    EXPECT_EQ(GlobalObserver::getLN(4), levelName::l4);
    EXPECT_EQ(GlobalObserver::getLN(7), levelName::l7);
    for (int bad : {0, 8, -1, -7})
        EXPECT_THROW(GlobalObserver::getLN(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace bw::test
