// The fixed and frame steps of the world's lists. Components offering IsolatedSteps that sit
// next to each other in a list form a run; a run whose components all prove themselves
// isolated runs hierarchy by hierarchy on the job system, otherwise in list order.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/step_runs.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
// Hierarchies per batch, and components per batch of the isolation checks. Fixed, so that
// nothing follows the thread count; a bike's frame step costs some microseconds.
constexpr int kPerBatch = 16;
}  // namespace

bool World::Runnable(const Component* c) { return c && c->live_ && c->started_; }

void World::CallStep(Component& c, Step step) {
    if (step == kFixedStep)
        c.OnFixedStep();
    else
        c.OnFrame();
}

void World::RunSteps(Step step) {
    ++iterating_;
    const std::vector<Component*>& list = steps_[step];
    const std::vector<IsolatedSteps*>& isolated = isolated_[step];
    const std::size_t n = list.size();
    // On one thread the runs gain nothing over the list order, which gives the same results.
    const bool parallel = jobs_->ThreadCount() > 1;
    for (std::size_t i = 0; i < n;) {
        std::size_t end = i;
        while (parallel && end < n && isolated[end] != nullptr) ++end;
        if (end - i > 1) {
            RunIsolatedRun(step, i, end);
            i = end;
            continue;
        }
        if (Runnable(list[i])) CallStep(*list[i], step);
        ++i;
    }
    --iterating_;
}

void World::RunIsolatedRun(Step step, std::size_t begin, std::size_t end) {
    if (!stepRuns_) stepRuns_ = std::make_unique<StepRuns>();
    StepRuns& runs = *stepRuns_;
    const std::vector<Component*>& list = steps_[step];
    const std::vector<IsolatedSteps*>& isolated = isolated_[step];
    const int n = static_cast<int>(end - begin);
    runs.roots.resize(static_cast<std::size_t>(n));
    runs.serial.resize(static_cast<std::size_t>(n));
    const IsolatedStep which = step == kFixedStep ? IsolatedStep::kFixedStep : IsolatedStep::kFrame;
    jobs_->RunParallelForBatch(n, kPerBatch, [&](int lo, int hi) {
        for (int k = lo; k < hi; ++k) {
            const std::size_t i = begin + static_cast<std::size_t>(k);
            const Transform* root = Runnable(list[i]) ? isolated[i]->IsolatedStepRoot(which) : nullptr;
            runs.roots[static_cast<std::size_t>(k)] = root;
            runs.serial[static_cast<std::size_t>(k)] = Runnable(list[i]) && root == nullptr;
        }
    });
    // One component that cannot show it keeps to its hierarchy keeps the whole run in order:
    // any of the others might be what it reaches.
    if (std::find(runs.serial.begin(), runs.serial.end(), 1) != runs.serial.end()) {
        for (std::size_t i = begin; i < end; ++i)
            if (Runnable(list[i])) CallStep(*list[i], step);
        return;
    }
    RunByHierarchy(step, begin);
}

void World::RunByHierarchy(Step step, std::size_t begin) {
    StepRuns& runs = *stepRuns_;
    StepRuns::Grouping& g = runs.grouping[step == kFixedStep ? 0 : 1];
    // The grouping is kept while the run starts at the same place and names the same roots.
    if (!g.valid || g.begin != begin || g.roots != runs.roots) {
        g.roots = runs.roots;
        runs.keys.clear();
        for (std::size_t k = 0; k < runs.roots.size(); ++k)
            if (const Transform* root = runs.roots[k]) runs.keys.emplace_back(root->sceneObject().id(), static_cast<int>(k));
        std::sort(runs.keys.begin(), runs.keys.end());
        g.order.clear();
        g.groupStart.clear();
        for (std::size_t j = 0; j < runs.keys.size(); ++j) {
            if (j == 0 || runs.keys[j].first != runs.keys[j - 1].first) g.groupStart.push_back(static_cast<int>(j));
            g.order.push_back(runs.keys[j].second);
        }
        g.groupStart.push_back(static_cast<int>(g.order.size()));
        g.begin = begin;
        g.valid = true;
    }
    const std::vector<Component*>& list = steps_[step];
    const int groups = static_cast<int>(g.groupStart.size()) - 1;
    if (groups < 2) {
        for (int k : g.order) CallStep(*list[begin + static_cast<std::size_t>(k)], step);
        return;
    }

    // The systems make their queries safe from any thread, and take them back afterwards
    // whatever happens in the steps.
    struct Phase {
        World& world;
        explicit Phase(World& w) : world(w) {
            for (auto& [t, s] : world.systems_) s->OnBeginParallelSteps();
        }
        ~Phase() {
            for (auto& [t, s] : world.systems_) s->OnEndParallelSteps();
        }
        Phase(const Phase&) = delete;
        Phase& operator=(const Phase&) = delete;
    };
    const std::uint64_t version = structureVersion_;
    ++parallelStepRuns_;
    {
        Phase phase(*this);
        jobs_->RunParallelForBatch(groups, kPerBatch, [&](int lo, int hi) {
            for (int h = lo; h < hi; ++h)
                for (int j = g.groupStart[static_cast<std::size_t>(h)]; j < g.groupStart[static_cast<std::size_t>(h) + 1]; ++j)
                    CallStep(*list[begin + static_cast<std::size_t>(g.order[static_cast<std::size_t>(j)])], step);
        });
    }
    if (structureVersion_ != version)
        log_.Error("a component's step that ran in parallel changed the world's structure: its IsolatedStepRoot "
                   "promises more than the step keeps to");
}

}  // namespace engine
