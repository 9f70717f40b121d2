/*
 * Checks the engine's basic building blocks without starting an Engine: the seeded random source,
 * the log with its capturing sink, and the registry that hands out services by type. Each test
 * builds its own objects on the stack, so no state passes between them. The random tests use fixed
 * seeds, so every run draws the same numbers and a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/services.h"

namespace bw {
namespace {

TEST(RandomSource, IntegerRangesNeverReachTheUpperBound) {
    Random random(3);
    struct Case {
        int min, max;
    };
    // The widest case holds seven values, so 2000 draws leave practically no chance of missing
    // one. For -3 to 3 the set must hold exactly the six values -3 to 2.
    for (const Case c : {Case{0, 2}, Case{-3, 3}, Case{5, 6}, Case{0, 7}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << "every value comes up";
    }
    EXPECT_EQ(random.range(4, 4), 4) << "an empty range gives its lower end";
    EXPECT_EQ(random.range(4, 1), 4);
}

TEST(RandomSource, ValuesLieInTheUnitInterval) {
    Random random(11);
    float low = 1, high = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        low = std::min(low, v), high = std::max(high, v);
        // Unlike the integer form, the float range may return its upper end.
        const float r = random.range(-2.0f, 2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
}

TEST(RandomSource, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const auto va = a.next();
        EXPECT_EQ(va, b.next());
        // One difference in 100 draws is enough, as two seeds may agree on a single value.
        differs |= va != c.next();
    }
    EXPECT_TRUE(differs);
    // By now this source has drawn 100 values; reseeding must put it back at the start, level with
    // a fresh one.
    a.reseed(42);
    Random fresh(42);
    EXPECT_EQ(a.range(0, 1000), fresh.range(0, 1000));
}

TEST(LogCaptureSink, KeepsEveryLineWithItsLevel) {
    LogCapture capture;
    Log log(capture.sink());
    log.info("restart mb");
    log.error("level missing");
    log.warning("odd");
    log.error("again");
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_EQ(capture.lines[0].text, "restart mb");
    EXPECT_EQ(capture.lines[1].level, LogLevel::Error);
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_EQ(capture.count(LogLevel::Info), 1);
    EXPECT_TRUE(capture.contains("missing"));
    EXPECT_FALSE(capture.contains("absent"));
    EXPECT_STREQ(toString(LogLevel::Warning), "warning");
}

struct Store {
    virtual ~Store() = default;
    virtual std::string kind() const = 0;
};
struct MemoryStore : Store {
    explicit MemoryStore(std::string n) : name(std::move(n)) {}
    std::string name;
    std::string kind() const override { return "memory:" + name; }
};
struct Mixer {
    int volume = 3;
};

TEST(ServiceRegistry, FindsWhatWasRegisteredUnderItsKey) {
    Services services;
    EXPECT_EQ(services.get<Store>(), nullptr);
    MemoryStore& store = services.emplace<Store, MemoryStore>("a");
    Mixer mixer;
    // The lookup below gives back this very object, so the mixer has to outlive its use through
    // the registry.
    services.provide(mixer);
    ASSERT_NE(services.get<Store>(), nullptr);
    EXPECT_EQ(services.get<Store>()->kind(), "memory:a");
    EXPECT_EQ(services.get<Store>(), &store);
    EXPECT_EQ(services.get<Mixer>(), &mixer);
    EXPECT_EQ(services.get<MemoryStore>(), nullptr) << "only under the key it was given";

    services.adopt<Store>(std::make_unique<MemoryStore>("b"));
    EXPECT_EQ(services.get<Store>()->kind(), "memory:b") << "a later one replaces";
    services.remove<Mixer>();
    EXPECT_FALSE(services.has<Mixer>());
}

}  // namespace
}  // namespace bw
