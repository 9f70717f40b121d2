/*
 * Checks the registry as a map from a type to one object: a lookup answers only for the exact type
 * used at registration, whoever made the object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/services.h"

namespace bw {
namespace {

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
    // The lookup below returns this local's own address, so mixer has to outlive its entry.
    services.provide(mixer);
    ASSERT_NE(services.get<Store>(), nullptr);
    EXPECT_EQ(services.get<Store>()->kind(), "memory:a");
    EXPECT_EQ(services.get<Store>(), &store);
    EXPECT_EQ(services.get<Mixer>(), &mixer);
    EXPECT_EQ(services.get<MemoryStore>(), nullptr) << "only under the key it was given";

    // Ownership moves in with the pointer. `store` names the replaced object and is not used from
    // here on.
    services.adopt<Store>(std::make_unique<MemoryStore>("b"));
    EXPECT_EQ(services.get<Store>()->kind(), "memory:b") << "a later one replaces";
    services.remove<Mixer>();
    EXPECT_FALSE(services.has<Mixer>());
}

}  // namespace
}  // namespace bw
