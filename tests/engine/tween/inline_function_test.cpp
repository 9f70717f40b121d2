/*
 * Tests a callable wrapper through calling, moving, emptying and refilling, using a call counter
 * and a shared_ptr's use count as evidence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/tween/inline_function.h"

namespace bw {
namespace {

TEST(InlineFunction, CallsAndMovesCaptures) {
    int calls = 0;
    InlineFunction<int(int)> f = [&calls](int v) {
        ++calls;
        return v * 2;
    };
    EXPECT_TRUE(f);
    EXPECT_EQ(f(21), 42);
    InlineFunction<int(int)> g = std::move(f);
    EXPECT_FALSE(f);  // NOLINT: moved-from is empty by design
    EXPECT_EQ(g(1), 2);
    EXPECT_EQ(calls, 2);
}

TEST(InlineFunction, OwnsNonTrivialCapturesExactlyOnce) {
    auto shared = std::make_shared<std::string>("milk");
    {
        InlineFunction<std::size_t()> f = [shared] { return shared->size(); };
        // One reference is the local pointer, the other the copy captured in f.
        EXPECT_EQ(shared.use_count(), 2);
        InlineFunction<std::size_t()> g;
        g = std::move(f);
        // A count of 3 would mean the moved-from f still held its capture.
        EXPECT_EQ(shared.use_count(), 2);
        EXPECT_EQ(g(), 4u);
        g.reset();
        EXPECT_EQ(shared.use_count(), 1);
        EXPECT_FALSE(g);
        g = [shared] { return shared->size() + 1; };
        EXPECT_EQ(shared.use_count(), 2);
    }
    // Leaving the scope destroyed g and its refilled capture.
    EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace bw
