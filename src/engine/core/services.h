// A small typed registry through which the app hands platform services (the settings store, the
// mixer, the URL opener, ...) to components, without globals. One instance per type key; a key
// is usually an interface type and the instance an implementation of it.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bw {

class Services {
  public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { clear(); }

    // Owned services go in reverse order of registration: later ones may use earlier ones.
    void clear() {
        while (!owned_.empty())
            owned_.pop_back();
        entries_.clear();
    }

    // Registers an instance that someone else owns and keeps alive; replaces an earlier one.
    template <class Key>
    void provide(Key& instance) {
        entries_[std::type_index(typeid(Key))] = &instance;
    }

    // Makes and owns an instance of Impl, registered under Key.
    template <class Key, class Impl = Key, class... Args>
    Impl& emplace(Args&&... args) {
        auto holder = std::make_unique<Holder<Impl>>(std::forward<Args>(args)...);
        Impl& instance = holder->value;
        owned_.push_back(std::move(holder));
        provide<Key>(instance);
        return instance;
    }

    // Takes ownership of an instance registered under Key.
    template <class Key, class Impl>
    Impl& adopt(std::unique_ptr<Impl> instance) {
        Impl& ref = *instance;
        owned_.push_back(std::make_unique<PointerHolder<Impl>>(std::move(instance)));
        provide<Key>(ref);
        return ref;
    }

    // Null when nothing is registered under Key.
    template <class Key>
    Key* get() const {
        auto it = entries_.find(std::type_index(typeid(Key)));
        return it == entries_.end() ? nullptr : static_cast<Key*>(it->second);
    }
    template <class Key>
    bool has() const {
        return get<Key>() != nullptr;
    }
    // Unregisters Key; an owned instance stays alive until the registry goes.
    template <class Key>
    void remove() {
        entries_.erase(std::type_index(typeid(Key)));
    }

  private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    template <class T>
    struct PointerHolder final : HolderBase {
        explicit PointerHolder(std::unique_ptr<T> p) : value(std::move(p)) {}
        std::unique_ptr<T> value;
    };

    std::unordered_map<std::type_index, void*> entries_;
    std::vector<std::unique_ptr<HolderBase>> owned_;
};

}  // namespace bw
