#pragma once
// An event list: listeners named in a scene file (object, component, public operation) plus
// listeners added in code. Invoke runs the scene's listeners first, then the added ones in the
// order they were added. Listeners whose object is gone are skipped.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/argument.hpp"
#include "engine/scene/object_handle.hpp"

namespace engine {

struct SceneListener {
    ObjectHandle target;            // resolved from the file; remapped when a template is copied
    std::string component;          // registered component type name
    std::string operation;          // public operation of that type
    Argument argument;              // fixed argument given in the file, if any
};

// Calls a registered public operation; defined by the scene module. The dynamic argument is
// what the event carries (a slider's value), used when the listener has no fixed one.
void InvokeSceneListener(const SceneListener& listener, const Argument& dynamicArgument);

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        // Added during an Invoke: kept aside so the running listener's storage does not move.
        (invoking_ > 0 ? added_ : listeners_).push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (auto& l : added_)
            if (l.first == id) l.first = 0;
        for (auto& l : listeners_)
            if (l.first == id) {
                // While invoking, the slot is only emptied, so running listeners stay valid.
                l.first = 0;
                if (invoking_ == 0) Compact();
                return;
            }
    }
    // Removes the listeners added in code; the scene's listeners stay.
    void RemoveAllListeners() {
        for (auto& l : listeners_) l.first = 0;
        for (auto& l : added_) l.first = 0;
        if (invoking_ == 0) Compact();
    }

    void Invoke(Args... args) const {
        ++fireCount_;
        if (!sceneListeners.empty()) {
            Argument dynamic = ToArgument(args...);
            for (const auto& l : sceneListeners) InvokeSceneListener(l, dynamic);
        }
        // Listeners may add or remove listeners: only the ones present at the start run, by
        // index, and removals are deferred until the outermost Invoke ends.
        ++invoking_;
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (listeners_[i].first != 0) listeners_[i].second(args...);
        if (--invoking_ == 0) Compact();
    }

    // How often the event has been raised since its owner was made.
    std::uint64_t fireCount() const { return fireCount_; }
    std::size_t listenerCount() const {
        std::size_t n = sceneListeners.size();
        for (const auto& l : listeners_) n += l.first != 0 ? 1 : 0;
        for (const auto& l : added_) n += l.first != 0 ? 1 : 0;
        return n;
    }

    std::vector<SceneListener> sceneListeners;

private:
    static Argument ToArgument() { return {}; }
    template <typename A>
    static Argument ToArgument(const A& a) {
        if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
                      std::is_same_v<A, std::string>)
            return a;
        else
            return {};
    }

    void Compact() const {
        for (auto& l : added_) listeners_.push_back(std::move(l));
        added_.clear();
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l.first == 0; }),
                         listeners_.end());
    }

    mutable std::vector<std::pair<int, Listener>> listeners_;  // id 0: removed
    mutable std::vector<std::pair<int, Listener>> added_;      // added while invoking
    mutable int invoking_ = 0;
    mutable std::uint64_t fireCount_ = 0;  // how often Invoke ran, for traces
    int nextId_ = 1;
};

// Listeners without arguments: the common case.
using EventList = Event<>;

}  // namespace engine
