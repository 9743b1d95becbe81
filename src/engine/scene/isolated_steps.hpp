#pragma once
// A component whose frame step or fixed step can run on the world's worker threads, beside
// the same step of components in other hierarchies.
//
// The world keeps its step order: components run by execution order, then creation. Where
// that order holds consecutive components that all offer this interface, the world asks each
// for its root. If every answer in such a run is a root, the run is split by root, each
// hierarchy's components in their own order, and the hierarchies run in fixed batches on the
// job system; one component answering null keeps the whole run in that order. Reordering
// across hierarchies cannot be seen when each step reads and writes only its own hierarchy,
// so the results are those of the serial loop, bit for bit, for any thread count.
namespace engine {

class Transform;

enum class IsolatedStep { kFixedStep, kFrame };

class IsolatedSteps {
public:
    // The topmost ancestor of this component's object when `step` reads and writes nothing
    // but transforms and components under it (its own fields included), and only queries
    // that the world's systems make safe from any thread during the phase (see
    // WorldSystem::OnBeginParallelSteps); null when the step may reach anything else: other
    // hierarchies, events with listeners, routines, sounds started, objects created or
    // destroyed, the log. Called on worker threads before the steps, one call per component:
    // it may update only the component's own state.
    virtual const Transform* IsolatedStepRoot(IsolatedStep step) = 0;

protected:
    ~IsolatedSteps() = default;
};

}  // namespace engine
