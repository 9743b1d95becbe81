#include "engine/physics/detail/resting_statics_world.hpp"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace engine::physics_detail {

namespace {

// The broadphase's stage lists: doubly linked through links[0] (previous) and links[1] (next),
// new entries at the head. These are the list operations its box update performs.
void Unlink(btDbvtProxy* p, btDbvtProxy*& head) {
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        head = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
}

void PushFront(btDbvtProxy* p, btDbvtProxy*& head) {
    p->links[0] = nullptr;
    p->links[1] = head;
    if (head) head->links[0] = p;
    head = p;
}

// The box Bullet's updateSingleAabb gives a static object: the shape's box, widened by the
// contact breaking threshold.
void StaticBox(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
}

// Bullet's == also compares the unused fourth lane.
bool SameXyz(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

}  // namespace

void RestingStaticsWorld::updateAabbs() {
    // The same walk as Bullet's, in the same order, so the stage lists come out the same.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        bool resting = o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->isStaticObject() && proxy &&
                       proxy->stage != btDbvtBroadphase::STAGECOUNT;
        if (resting) {
            // The proxy's leaf always contains the box last given to it, so the same box again
            // leaves the tree as it is.
            btVector3 lo, hi;
            StaticBox(*o, lo, hi);
            resting = SameXyz(lo, proxy->m_aabbMin) && SameXyz(hi, proxy->m_aabbMax);
        }
        if (!resting) {
            updateSingleAabb(o);
            continue;
        }
        // What a box update of an unchanged box in the dynamic set does: counted as a call,
        // the leaf kept, the proxy moved to the current stage's list.
        ++dbvt_.m_updates_call;
        Unlink(proxy, dbvt_.m_stageRoots[proxy->stage]);
        proxy->stage = dbvt_.m_stageCurrent;
        PushFront(proxy, dbvt_.m_stageRoots[dbvt_.m_stageCurrent]);
    }
}

}  // namespace engine::physics_detail
