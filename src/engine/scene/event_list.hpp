#pragma once
// An event list: listeners named in a scene file (object, component, public operation) plus
// listeners added in code. Invoke runs the scene's listeners first, then the added ones in the
// order they were added. Listeners whose object is gone are skipped.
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
        listeners_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->first == id) {
                listeners_.erase(it);
                return;
            }
    }
    // Removes the listeners added in code; the scene's listeners stay.
    void RemoveAllListeners() { listeners_.clear(); }

    void Invoke(Args... args) const {
        if (!sceneListeners.empty()) {
            Argument dynamic = ToArgument(args...);
            for (const auto& l : sceneListeners) InvokeSceneListener(l, dynamic);
        }
        // Copy-free iteration that tolerates listeners removing themselves.
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            auto fn = listeners_[i].second;
            fn(args...);
        }
    }

    std::size_t listenerCount() const { return listeners_.size() + sceneListeners.size(); }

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

    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// Listeners without arguments: the common case.
using EventList = Event<>;

}  // namespace engine
