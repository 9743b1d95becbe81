#pragma once
// Internal to PhysicsWorld (it names Bullet types): not one of the engine's public headers.
// Bullet's discrete dynamics world with a cheaper box pass for static objects that do not move.
//
// Bullet recomputes every collision object's box at every step (its "force update all" mode).
// For a static object whose transform has not been set since its box was last computed, that
// recomputation finds the same box: the dynamic tree keeps its leaf as it is, and all the call
// leaves behind is the proxy's place in the broadphase's list of the current stage. With tens of
// thousands of scattered props that call is most of the step. This world does only that list
// move for those objects, so the broadphase ends each pass in exactly the state the full pass
// gives (same trees, same pairs, same lists), and the simulation does not change by a bit.
//
// A static object counts as resting when the box Bullet would compute for it now is, to the bit,
// the box its proxy holds. Anything else (a moved or new object, bodies, kinematic bodies,
// objects in the fixed set) takes Bullet's own path.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class RestingStaticsWorld final : public btDiscreteDynamicsWorld {
public:
    RestingStaticsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                        btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), dbvt_(*broadphase) {}

    void updateAabbs() override;

private:
    btDbvtBroadphase& dbvt_;
};

}  // namespace engine::physics_detail
