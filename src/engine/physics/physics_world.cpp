// The Bullet back end of PhysicsWorld. Every Bullet type of the engine lives in this file.
//
// Each enabled Rigidbody owns one btRigidBody whose shape is a compound of the non-trigger
// colliders that belong to it; the body's frame is its centre of mass, with the object's
// rotation. A collider without a body is a static collision object. Triggers have no Bullet
// object: they take part in nothing and ray casts skip them.
//
// Bullet integrates with zero gravity and zero damping. Before each step we apply the pending
// accelerations, impulses, gravity and drag to the velocity ourselves, so the step gives
// v ← v + Σa·dt followed by x ← x + v·dt.
#include "engine/physics/physics_world.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/physics/bullet_memory.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/primitive_ray.hpp"
#include "engine/physics/detail/resting_statics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    const btMatrix3x3& ba = a.getBasis();
    const btMatrix3x3& bb = b.getBasis();
    return a.getOrigin() == b.getOrigin() && ba[0] == bb[0] && ba[1] == bb[1] && ba[2] == bb[2];
}

constexpr int kBodyObject = 1;
constexpr int kStaticObject = 2;

// Bodies per batch of the per-body work on the world's jobs: fixed, so that the batches (and with
// them the results) never depend on the thread count.
constexpr int kBodiesPerBatch = 16;

// Margin of convex hulls: small, because Bullet adds it outside the hull.
constexpr btScalar kHullMargin = 0.01f;

// Height field whose hole cells generate no triangles for contacts.
class HoledHeightfield final : public btHeightfieldTerrainShape {
public:
    HoledHeightfield(int samples, const float* heights, btScalar minH, btScalar maxH,
                     const std::uint8_t* holes)
        : btHeightfieldTerrainShape(samples, samples, heights, minH, maxH, 1, false),
          samples_(samples),
          holes_(holes) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        if (!holes_) {
            btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        Filter filter(*this, *callback);
        btHeightfieldTerrainShape::processAllTriangles(&filter, aabbMin, aabbMax);
    }

private:
    struct Filter final : btTriangleCallback {
        Filter(const HoledHeightfield& s, btTriangleCallback& next) : shape(s), inner(next) {}
        void processTriangle(btVector3* tri, int partId, int triangleIndex) override {
            // Grid coordinates of the centroid, which lies strictly inside its cell.
            btVector3 c = (tri[0] + tri[1] + tri[2]) / btScalar(3);
            const btVector3& s = shape.getLocalScaling();
            btScalar half = btScalar(shape.samples_ - 1) * btScalar(0.5);
            int ix = static_cast<int>(std::floor(c.x() / s.x() + half));
            int iz = static_cast<int>(std::floor(c.z() / s.z() + half));
            int cells = shape.samples_ - 1;
            if (ix >= 0 && iz >= 0 && ix < cells && iz < cells &&
                shape.holes_[static_cast<std::size_t>(iz) * static_cast<std::size_t>(cells) +
                             static_cast<std::size_t>(ix)])
                return;
            inner.processTriangle(tri, partId, triangleIndex);
        }
        const HoledHeightfield& shape;
        btTriangleCallback& inner;
    };

    int samples_;
    const std::uint8_t* holes_;
};

}  // namespace

namespace physics_detail {

struct BodyRecord;

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    BodyRecord* owner = nullptr;  // the body whose compound holds the shape; null: static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    std::vector<std::uint8_t> holes;
    btTransform offset = btTransform::getIdentity();  // shape frame in the collider object's frame
    ColliderShapeKey key;
    ColliderShapeKey nextKey;  // worked out ahead in its body's batch, when nextKeyReady
    bool nextKeyReady = false;
    bool built = false;
    bool trigger = false;
    std::unique_ptr<btCollisionObject> staticObject;
    bool staticInWorld = false;
    std::uint64_t stamp = 0;  // transform change count of the last static pose
    int childIndex = -1;
    btTransform childTransform = btTransform::getIdentity();

    // Back to a fresh record for the next collider that goes live; the arrays keep their storage.
    void Reset() {
        std::vector<btScalar> v = std::move(vertices);
        std::vector<int> i = std::move(indices);
        std::vector<float> h = std::move(heights);
        std::vector<std::uint8_t> o = std::move(holes);
        *this = ColliderRecord{};
        v.clear();
        i.clear();
        h.clear();
        o.clear();
        vertices = std::move(v);
        indices = std::move(i);
        heights = std::move(h);
        holes = std::move(o);
    }
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::uint64_t serial = 0;
    int depth = 0;
    int liveIndex = 0;  // place among the bodies, for the write order
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> colliders;  // every collider it owns, shaped or not
    std::vector<ColliderRecord*> children;   // the compound's children in index order
    bool inWorld = false;
    bool dirty = true;
    // Settings the Bullet body was built with.
    float builtMass = 0;
    bool builtKinematic = false;
    bool builtAutomaticCenter = true;
    Vector3 builtCenterOfMass;
    btVector3 preStepVelocity{0, 0, 0};
    bool kinematicMoved = false;

    // Back to a fresh record for the next body that goes live; the lists keep their storage.
    void Reset() {
        std::vector<ColliderRecord*> owned = std::move(colliders);
        std::vector<ColliderRecord*> shaped = std::move(children);
        *this = BodyRecord{};
        owned.clear();
        shaped.clear();
        colliders = std::move(owned);
        children = std::move(shaped);
    }
};

struct JointRecord {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* own = nullptr;
    BodyRecord* connected = nullptr;
    Rigidbody* builtConnected = nullptr;
    bool orphaned = false;  // its connected body was destroyed: never built again
};

}  // namespace physics_detail

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::JointRecord;

namespace {

// Records of components that stopped, for the next ones: scattered props near the bike and the
// bodies of bikes and ragdolls go live and stop as it rides, and a steady frame must not
// allocate for them. A record taken is as fresh as a new one, its lists keeping their storage.
template <typename Record>
struct SpareRecords {
    std::vector<std::unique_ptr<Record>> records;

    std::unique_ptr<Record> Take() {
        if (records.empty()) return std::make_unique<Record>();
        std::unique_ptr<Record> r = std::move(records.back());
        records.pop_back();
        return r;
    }
    template <typename List>
    void Keep(List& list, const Record* r) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& x) { return x.get() == r; });
        (*it)->Reset();
        records.push_back(std::move(*it));
        list.erase(it);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// Broadphase filter groups hold one bit per layer of an object's colliders, so that a ray's
// layer mask turns whole objects away in the broadphase. Contact pairs ignore the groups: only
// pairs of two static or kinematic objects are left out, as Bullet's default groups do.
struct ContactPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return !(static_cast<const btCollisionObject*>(a->m_clientObject)->isStaticOrKinematicObject() &&
                 static_cast<const btCollisionObject*>(b->m_clientObject)->isStaticOrKinematicObject());
    }
};

int LayerGroup(const Collider& c) { return static_cast<int>(1u << static_cast<unsigned>(c.layer())); }

int LayerGroup(const BodyRecord& b) {
    int group = 0;
    for (const ColliderRecord* c : b.colliders) group |= LayerGroup(*c->collider);
    return group;
}

}  // namespace

struct PhysicsWorld::Impl {
    // Bullet builds its contact and algorithm pools whole, and writing their free lists touches
    // every page: 4096 of each (its default) cost a few milliseconds at every world's start.
    // Past the pools Bullet allocates through the block pool, which keeps steady frames
    // allocation-free as well, so smaller pools only move where the blocks come from.
    static btDefaultCollisionConstructionInfo CollisionConfigurationInfo() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    explicit Impl(World& w, PhysicsSettings& s) : owner(w), settings(s) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&contactPairs);
        dynamics.setGravity(btVector3(0, 0, 0));
        dynamics.getSolverInfo().m_numIterations = settings.solverIterations;
        dynamics.getDispatchInfo().m_useContinuous = true;
    }
    ~Impl() {
        for (auto& j : joints) RemoveConstraint(*j);
        for (auto& b : bodies)
            if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->staticInWorld) dynamics.removeCollisionObject(c->staticObject.get());
    }

    World& owner;
    PhysicsSettings& settings;
    const bool pooledMemory = physics_detail::InstallBulletBlockPool();  // before any Bullet object
    btDefaultCollisionConfiguration configuration{CollisionConfigurationInfo()};
    ContactPairFilter contactPairs;  // outlives the broadphase that calls it
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::RestingStaticsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<BodyRecord>> bodies;         // in the order they went live
    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // likewise
    SpareRecords<ColliderRecord> spareColliders;
    SpareRecords<BodyRecord> spareBodies;
    std::vector<const SceneObject*> bodyObjects;              // objects carrying a body, sorted
    bool bodyObjectsDirty = true;                             // a body went live or stopped since
    // Triangle meshes whose tree (the costly part of a mesh shape) waits to be built, all of
    // them at once on the world's jobs, at the end of the structure sync.
    std::vector<ColliderRecord*> pendingTrees;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<BodyRecord*> writeOrder;  // parents before children
    // The first rootBodies of writeOrder sit on root objects: their subtrees are disjoint, so
    // each one's pose work touches transforms no other of them touches, and they run in
    // parallel batches.
    int rootBodies = 0;
    std::uint64_t orderVersion = ~std::uint64_t{0};  // structure version of writeOrder
    std::vector<Rigidbody*> movedBodies;  // poses set directly since the last flush
    bool topologyDirty = false;
    std::uint64_t layerGroupsVersion = ~std::uint64_t{0};  // structure version of the filter groups
    // Layers of the colliders of every body in the world, kept with the filter groups.
    std::uint32_t bodyLayers = 0;
    bool orderDirty = false;
    std::uint64_t nextSerial = 1;

    // Contact tracking.
    struct ManifoldRef {
        std::uint64_t a, b;  // serials, a < b
        int manifold;
    };
    struct PairKey {
        std::uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const PairKey& o) const = default;
    };
    struct Report {
        ObjectHandle recipient;
        ObjectHandle other;
        Collision collision;
        std::size_t first = 0, count = 0;
    };
    std::vector<ManifoldRef> manifolds;
    std::vector<PairKey> touching, nextTouching;
    std::vector<Report> reports;
    std::vector<ContactPoint> contacts;

    // --- registration ------------------------------------------------------------------------

    void RemoveConstraint(JointRecord& j) {
        if (j.constraint) dynamics.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.own = j.connected = nullptr;
        j.builtConnected = nullptr;
    }

    void RemoveConstraintsOf(const BodyRecord* b) {
        for (auto& j : joints)
            if (j->constraint && (j->own == b || j->connected == b)) RemoveConstraint(*j);
    }

    void TakeOutOfWorld(BodyRecord& b) {
        RemoveConstraintsOf(&b);
        if (b.inWorld) dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    void RemoveStatic(ColliderRecord& c) {
        if (c.staticInWorld) dynamics.removeCollisionObject(c.staticObject.get());
        c.staticInWorld = false;
        c.staticObject.reset();
    }

    // --- shapes ------------------------------------------------------------------------------

    void BuildShape(ColliderRecord& c) {
        c.shape.reset();
        c.meshInterface.reset();
        c.offset = btTransform::getIdentity();
        Collider& col = *c.collider;
        Vector3 s = ShapeScale(col.transform());
        switch (col.kind()) {
            case ColliderKind::Box: {
                auto& box = static_cast<BoxCollider&>(col);
                Vector3 h = Scale(Vector3(std::fabs(box.size.x), std::fabs(box.size.y),
                                          std::fabs(box.size.z)),
                                  s) *
                            0.5f;
                c.shape = std::make_unique<btBoxShape>(ToBt(h));
                c.offset.setOrigin(ToBt(Scale(box.center, s)));
                break;
            }
            case ColliderKind::Sphere: {
                auto& sphere = static_cast<SphereCollider&>(col);
                c.shape = std::make_unique<btSphereShape>(std::max(sphere.worldRadius(), 1e-4f));
                c.offset.setOrigin(ToBt(Scale(sphere.center, s)));
                break;
            }
            case ColliderKind::Capsule: {
                auto& cap = static_cast<CapsuleCollider&>(col);
                btScalar r = std::max(cap.worldRadius(), 1e-4f);
                btScalar h = cap.worldHalfSegment() * 2;
                if (cap.axis() == 0)
                    c.shape = std::make_unique<btCapsuleShapeX>(r, h);
                else if (cap.axis() == 1)
                    c.shape = std::make_unique<btCapsuleShape>(r, h);
                else
                    c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
                c.offset.setOrigin(ToBt(Scale(cap.center, s)));
                break;
            }
            case ColliderKind::Mesh:
                BuildMesh(c, static_cast<MeshCollider&>(col), s);
                break;
            case ColliderKind::HeightField:
                BuildHeightField(c, static_cast<HeightFieldCollider&>(col), s);
                break;
        }
        if (c.shape) c.shape->setUserPointer(&c);
    }

    void BuildMesh(ColliderRecord& c, MeshCollider& mc, Vector3 s) {
        if (!mc.mesh || mc.mesh->vertices.empty()) return;
        const PhysicsMesh& m = *mc.mesh;
        bool convex = mc.convex;
        Rigidbody* rb = mc.attachedRigidbody();
        if (!convex && rb && !rb->isKinematic && !mc.isTrigger) {
            owner.log().Warning(
                "MeshCollider on " + mc.sceneObject().path() +
                ": a concave mesh cannot move with a non-kinematic body; using its convex hull");
            convex = true;
        }
        c.vertices.resize(m.vertices.size() * 3);
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            Vector3 v = Scale(m.vertices[i], s);
            c.vertices[i * 3] = v.x;
            c.vertices[i * 3 + 1] = v.y;
            c.vertices[i * 3 + 2] = v.z;
        }
        if (convex) {
            auto hull = std::make_unique<btConvexHullShape>(c.vertices.data(),
                                                            static_cast<int>(m.vertices.size()),
                                                            static_cast<int>(3 * sizeof(btScalar)));
            hull->setMargin(kHullMargin);
            c.shape = std::move(hull);
            return;
        }
        if (m.indices.size() < 3 || m.indices.size() % 3 != 0) {
            owner.log().Error("MeshCollider on " + mc.sceneObject().path() + ": the index count " +
                              std::to_string(m.indices.size()) +
                              " is not a positive multiple of 3");
            return;
        }
        for (int i : m.indices)
            if (i < 0 || static_cast<std::size_t>(i) >= m.vertices.size()) {
                owner.log().Error("MeshCollider on " + mc.sceneObject().path() + ": index " +
                                  std::to_string(i) + " is outside the " +
                                  std::to_string(m.vertices.size()) + " vertices");
                return;
            }
        c.indices = m.indices;
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(c.indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.indices.data());
        part.m_triangleIndexStride = static_cast<int>(3 * sizeof(int));
        part.m_numVertices = static_cast<int>(m.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(c.vertices.data());
        part.m_vertexStride = static_cast<int>(3 * sizeof(btScalar));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
        c.meshInterface->addIndexedMesh(part, PHY_INTEGER);
        pendingTrees.push_back(&c);
    }

    // The trees of the meshes collected by BuildMesh. Each touches only its own record (and
    // Bullet's block pool, which locks), so they are built in parallel when there are several.
    void BuildPendingTrees() {
        if (pendingTrees.empty()) return;
        auto build = [this](int i) {
            ColliderRecord& c = *pendingTrees[static_cast<std::size_t>(i)];
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
            c.shape->setUserPointer(&c);
        };
        const int n = static_cast<int>(pendingTrees.size());
        if (n == 1)
            build(0);
        else
            owner.jobs().ScheduleParallelFor(n, 1, build).Complete();
        pendingTrees.clear();
    }

    void BuildHeightField(ColliderRecord& c, HeightFieldCollider& hf, Vector3 s) {
        if (!hf.valid()) {
            owner.log().Error("HeightFieldCollider on " + hf.sceneObject().path() +
                              ": resolution " + std::to_string(hf.resolution) + " does not match " +
                              std::to_string(hf.heights().size()) + " samples and " +
                              std::to_string(hf.holes().size()) + " hole cells");
            return;
        }
        c.heights.resize(hf.heights().size());
        float lo = 0, hi = 0;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            float h = hf.heights()[i] * hf.heightScale;
            c.heights[i] = h;
            lo = i == 0 ? h : std::min(lo, h);
            hi = i == 0 ? h : std::max(hi, h);
        }
        bool anyHole = std::any_of(hf.holes().begin(), hf.holes().end(),
                                   [](std::uint8_t h) { return h != 0; });
        c.holes = anyHole ? hf.holes() : std::vector<std::uint8_t>();
        auto shape = std::make_unique<HoledHeightfield>(hf.resolution, c.heights.data(), lo, hi,
                                                        anyHole ? c.holes.data() : nullptr);
        float cells = static_cast<float>(hf.resolution - 1);
        shape->setLocalScaling(btVector3(hf.size.x / cells * s.x, s.y, hf.size.y / cells * s.z));
        shape->buildAccelerator();
        // Bullet centres the grid on its bounding box; our origin is the grid's corner at height 0.
        c.offset.setOrigin(
            btVector3(hf.size.x * 0.5f * s.x, (lo + hi) * 0.5f * s.y, hf.size.y * 0.5f * s.z));
        c.shape = std::move(shape);
    }

    // --- bodies ------------------------------------------------------------------------------

    static btTransform CenterOfMassFrame(const Rigidbody& rb, Vector3 position,
                                         Quaternion rotation) {
        return btTransform(ToBt(rotation), ToBt(position + rotation * rb.localCenterOfMass()));
    }

    // The shape frame of a collider in its body's object frame.
    static btTransform ShapeInBody(const BodyRecord& b, const ColliderRecord& c) {
        const Rigidbody& rb = *b.rb;
        if (&c.collider->sceneObject() == &rb.sceneObject()) return c.offset;
        return PoseOf(rb.transform()).inverse() * PoseOf(c.collider->transform()) * c.offset;
    }

    // The shape frame of a collider relative to its body's centre-of-mass frame.
    static btTransform ChildTransform(const BodyRecord& b, const ColliderRecord& c) {
        btTransform comLocal(btQuaternion::getIdentity(), ToBt(b.rb->localCenterOfMass()));
        return comLocal.inverse() * ShapeInBody(b, c);
    }

    // Volume-weighted centre of the shapes, in the body's object frame.
    static Vector3 ShapeCentroid(const BodyRecord& b) {
        btVector3 sum(0, 0, 0);
        btScalar total = 0;
        for (const ColliderRecord* c : b.colliders) {
            if (!c->shape) continue;
            btTransform t = ShapeInBody(b, *c);
            btVector3 lo, hi;
            c->shape->getAabb(t, lo, hi);
            btScalar v = VolumeOf(*c->shape, t);
            // Primitives are centred on their frame; other shapes on their bounding box.
            btVector3 centre =
                c->shape->isConvex() && c->shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE
                    ? t.getOrigin()
                    : (lo + hi) * btScalar(0.5);
            sum += centre * v;
            total += v;
        }
        return total > 0 ? FromBt(sum / total) : Vector3::Zero();
    }

    static float VolumeOf(const btCollisionShape& shape, const btTransform& t) {
        switch (shape.getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
                return 8 * h.x() * h.y() * h.z();
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
                return 4.18879f * r * r * r;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto& cap = static_cast<const btCapsuleShape&>(shape);
                btScalar r = cap.getRadius();
                return 3.14159265f * r * r * (2 * cap.getHalfHeight()) + 4.18879f * r * r * r;
            }
            default: {
                btVector3 lo, hi;
                shape.getAabb(t, lo, hi);
                btVector3 d = hi - lo;
                return std::max(d.x() * d.y() * d.z(), 1e-9f);
            }
        }
    }

    // Diagonal inertia of the compound about the centre of mass, mass shared by volume.
    static btVector3 InertiaOf(const btCompoundShape& compound, btScalar mass) {
        int n = compound.getNumChildShapes();
        btScalar total = 0;
        for (int i = 0; i < n; ++i)
            total += VolumeOf(*compound.getChildShape(i), compound.getChildTransform(i));
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const btCollisionShape& shape = *compound.getChildShape(i);
            const btTransform& t = compound.getChildTransform(i);
            btScalar m = mass * VolumeOf(shape, t) / total;
            btVector3 local;
            if (shape.isConvex()) {
                shape.calculateLocalInertia(m, local);
            } else {
                btVector3 lo, hi;
                shape.getAabb(btTransform::getIdentity(), lo, hi);
                btVector3 d = hi - lo;
                local = btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                  d.x() * d.x() + d.y() * d.y()) *
                        (m / 12);
            }
            const btMatrix3x3& r = t.getBasis();
            btMatrix3x3 rotated = r.scaled(local) * r.transpose();
            btVector3 o = t.getOrigin();
            btScalar oo = o.dot(o);
            btMatrix3x3 shift(oo - o.x() * o.x(), -o.x() * o.y(), -o.x() * o.z(),  //
                              -o.y() * o.x(), oo - o.y() * o.y(), -o.y() * o.z(),  //
                              -o.z() * o.x(), -o.z() * o.y(), oo - o.z() * o.z());
            for (int row = 0; row < 3; ++row) sum[row] += rotated[row] + shift[row] * m;
        }
        btVector3 inertia(sum[0][0], sum[1][1], sum[2][2]);
        if (n == 0 || inertia.x() <= 0 || inertia.y() <= 0 || inertia.z() <= 0) {
            btScalar d = 0.1f * mass;  // a solid ball of radius 0.5 m
            inertia = btVector3(d, d, d);
        }
        return inertia;
    }

    void RebuildBody(BodyRecord& b) {
        Rigidbody& rb = *b.rb;
        TakeOutOfWorld(b);
        rb.SyncFromTransform();

        if (rb.automaticCenterOfMass) rb.automaticCenter_ = ShapeCentroid(b);
        auto compound =
            std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
        btScalar minExtent = BT_LARGE_FLOAT;
        std::vector<ColliderRecord*>& children = b.children;
        children.clear();
        for (ColliderRecord* c : b.colliders) {
            c->childIndex = -1;
            if (!c->shape) continue;
            btTransform t = ChildTransform(b, *c);
            compound->addChildShape(t, c->shape.get());
            c->childIndex = static_cast<int>(children.size());
            c->childTransform = t;
            children.push_back(c);
            btVector3 lo, hi;
            c->shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 d = hi - lo;
            minExtent = std::min({minExtent, d.x(), d.y(), d.z()});
        }

        bool kinematic = rb.isKinematic;
        btScalar mass = kinematic ? 0 : std::max(rb.mass, 1e-6f);
        btVector3 inertia = InertiaOf(*compound, std::max(rb.mass, 1e-6f));
        rb.inertia_ = FromBt(inertia);
        btTransform frame = CenterOfMassFrame(rb, rb.position_, rb.rotation_);

        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(),
                                                          kinematic ? btVector3(0, 0, 0) : inertia);
            info.m_startWorldTransform = frame;
            b.body = std::make_unique<btRigidBody>(info);
        } else {
            b.body->setCollisionShape(compound.get());
            b.body->setMassProps(mass, kinematic ? btVector3(0, 0, 0) : inertia);
        }
        b.compound = std::move(compound);
        btRigidBody& body = *b.body;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setDamping(0, 0);
        body.setSleepingThresholds(0, 0);
        body.setUserPointer(&b);
        body.setUserIndex(kBodyObject);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        body.updateInertiaTensor();
        body.setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.velocity_));
        body.setAngularVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity_));
        if (!b.children.empty()) {
            const Collider& first = *b.children.front()->collider;
            body.setFriction(std::sqrt(std::max(first.friction, 0.0f)));
            body.setRestitution(std::sqrt(std::max(first.bounciness, 0.0f)));
        }
        // Thin, fast bodies (ragdoll limbs) would pass through the ground between steps.
        if (!kinematic && minExtent < BT_LARGE_FLOAT) {
            body.setCcdMotionThreshold(minExtent * 0.5f);
            body.setCcdSweptSphereRadius(minExtent * 0.4f);
        }
        rb.poseChanged_ = false;
        dynamics.addRigidBody(&body, LayerGroup(b), btBroadphaseProxy::AllFilter);
        body.setGravity(btVector3(0, 0, 0));
        b.inWorld = true;
        b.dirty = false;
        b.builtMass = rb.mass;
        b.builtKinematic = rb.isKinematic;
        b.builtAutomaticCenter = rb.automaticCenterOfMass;
        b.builtCenterOfMass = rb.centerOfMass;
    }

    void EnsureStatic(ColliderRecord& c) {
        if (c.owner || c.trigger || !c.shape) {
            RemoveStatic(c);
            return;
        }
        if (!c.staticObject) {
            c.staticObject = std::make_unique<btCollisionObject>();
            c.staticObject->setUserPointer(&c);
            c.staticObject->setUserIndex(kStaticObject);
        }
        if (c.staticInWorld && c.staticObject->getCollisionShape() != c.shape.get()) {
            dynamics.removeCollisionObject(c.staticObject.get());
            c.staticInWorld = false;
        }
        c.staticObject->setCollisionShape(c.shape.get());
        c.staticObject->setFriction(std::sqrt(std::max(c.collider->friction, 0.0f)));
        c.staticObject->setRestitution(std::sqrt(std::max(c.collider->bounciness, 0.0f)));
        c.staticObject->setWorldTransform(PoseOf(c.collider->transform()) * c.offset);
        c.stamp = c.collider->transform().changeCount();
        if (!c.staticInWorld) {
            dynamics.addCollisionObject(c.staticObject.get(), LayerGroup(*c.collider),
                                        btBroadphaseProxy::AllFilter);
            c.staticInWorld = true;
        }
    }

    // --- synchronisation ---------------------------------------------------------------------

    // The collider's attached body, as Collider::attachedRigidbody finds it. A live, enabled
    // body is always registered here, so the walk asks only the objects that carry one; the
    // thousands of props without a body above them cost a pointer walk each.
    Rigidbody* AttachedBody(const Collider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            if (std::binary_search(bodyObjects.begin(), bodyObjects.end(), &t->sceneObject()))
                if (Rigidbody* rb = t->sceneObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
        return nullptr;
    }

    void RefreshBodyObjects() {
        if (!bodyObjectsDirty) return;
        bodyObjects.clear();
        for (auto& b : bodies) bodyObjects.push_back(&b->rb->sceneObject());
        std::sort(bodyObjects.begin(), bodyObjects.end());
        bodyObjectsDirty = false;
    }

    // Only a mesh's shape depends on its body (a concave mesh on a moving body is its hull).
    ColliderShapeKey ShapeKeyOf(const Collider& c) const {
        return c.ShapeKeyFor(c.kind() == ColliderKind::Mesh ? AttachedBody(c) : nullptr);
    }

    void AssignOwners() {
        for (auto& cp : colliders) {
            ColliderRecord& c = *cp;
            BodyRecord* want = nullptr;
            if (!c.trigger)
                if (Rigidbody* rb = AttachedBody(*c.collider)) want = rb->record_;
            if (want == c.owner) continue;
            if (c.owner) c.owner->dirty = true;
            c.owner = want;
            if (want) {
                want->dirty = true;
                RemoveStatic(c);
            }
        }
        for (auto& b : bodies)
            if (b->dirty) b->colliders.clear();
        for (auto& c : colliders)
            if (c->owner && c->owner->dirty) c->owner->colliders.push_back(c.get());
    }

    // Shallower bodies first, bodies of one depth in the order they went live. The order is
    // kept by the sort key rather than by a stable sort, which would allocate a buffer.
    void UpdateWriteOrder() {
        writeOrder.clear();
        int index = 0;
        for (auto& b : bodies) {
            b->depth = 0;
            for (const Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++b->depth;
            b->liveIndex = index++;
            writeOrder.push_back(b.get());
        }
        std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRecord* x, const BodyRecord* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->liveIndex < y->liveIndex;
        });
        rootBodies = static_cast<int>(std::count_if(writeOrder.begin(), writeOrder.end(),
                                                    [](const BodyRecord* b) { return b->depth == 0; }));
        orderDirty = false;
        orderVersion = owner.structureVersion();
    }

    // The shape keys of the colliders of bodies, worked out in the bodies' batches: a key reads
    // the collider's world scale, which brings the poses of its body's subtree up to date. Only
    // while ownership and the write order are current, so that a body's colliders lie below it.
    void PrepareBodyShapeKeys() {
        if (topologyDirty || orderDirty || orderVersion != owner.structureVersion()) return;
        ForEachBodyByRoot([this](BodyRecord& b) {
            for (ColliderRecord* c : b.colliders) {
                c->nextKey = ShapeKeyOf(*c->collider);
                c->nextKeyReady = true;
            }
        });
    }

    // Brings Bullet up to date with the components: ownership, shapes, bodies and joints.
    void SyncStructure() {
        RefreshBodyObjects();
        PrepareBodyShapeKeys();
        for (auto& c : colliders) {
            ColliderRecord& r = *c;
            ColliderShapeKey key = r.nextKeyReady ? r.nextKey : ShapeKeyOf(*r.collider);
            r.nextKeyReady = false;
            bool trigger = r.collider->isTrigger;
            if (trigger != r.trigger) {
                r.trigger = trigger;
                topologyDirty = true;
            }
            if (r.built && key == r.key) continue;
            if (r.owner) {
                // Out of the world before its compound loses the old child shape.
                TakeOutOfWorld(*r.owner);
                r.owner->dirty = true;
            }
            RemoveStatic(r);
            BuildShape(r);
            r.key = key;
            r.built = true;
        }
        BuildPendingTrees();
        if (topologyDirty) {
            AssignOwners();
            topologyDirty = false;
            orderDirty = true;
        }
        for (auto& b : bodies) {
            const Rigidbody& rb = *b->rb;
            if (b->inWorld &&
                (rb.mass != b->builtMass || rb.isKinematic != b->builtKinematic ||
                 rb.automaticCenterOfMass != b->builtAutomaticCenter ||
                 (!rb.automaticCenterOfMass && !(rb.centerOfMass == b->builtCenterOfMass))))
                b->dirty = true;
            if (b->dirty) RebuildBody(*b);
        }
        for (auto& c : colliders)
            if (!c->owner && !c->staticInWorld) EnsureStatic(*c);
        // Reparenting a body's object in or out of the roots moves the structure version.
        if (orderDirty || orderVersion != owner.structureVersion()) UpdateWriteOrder();
        SyncJoints();
    }

    // Layers may change on live objects; the structure version tells when.
    void RefreshGroupsAndBodyLayers() {
        RefreshLayerGroups();
        std::uint32_t layers = 0;
        for (auto& b : bodies)
            if (b->inWorld) layers |= static_cast<std::uint32_t>(LayerGroup(*b));
        bodyLayers = layers;
    }

    void RefreshLayerGroups() {
        for (auto& b : bodies)
            if (b->inWorld) b->body->getBroadphaseHandle()->m_collisionFilterGroup = LayerGroup(*b);
        for (auto& c : colliders)
            if (c->staticInWorld)
                c->staticObject->getBroadphaseHandle()->m_collisionFilterGroup = LayerGroup(*c->collider);
        layerGroupsVersion = owner.structureVersion();
    }

    void FlushMovedBodies() {
        for (Rigidbody* rb : movedBodies) {
            BodyRecord* b = rb->record_;
            if (!b || !b->inWorld || !rb->poseChanged_) continue;
            btTransform frame = CenterOfMassFrame(*rb, rb->position_, rb->rotation_);
            b->body->setWorldTransform(frame);
            b->body->setInterpolationWorldTransform(frame);
            dynamics.updateSingleAabb(b->body.get());
            rb->poseChanged_ = false;
        }
        movedBodies.clear();
    }

    static Vector3 AxisMask(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                            RigidbodyConstraints z) {
        return {HasAny(c, x) ? 0.0f : 1.0f, HasAny(c, y) ? 0.0f : 1.0f, HasAny(c, z) ? 0.0f : 1.0f};
    }

    // World-space inverse inertia times a world vector.
    static Vector3 ApplyInverseInertia(const Rigidbody& rb, Quaternion rotation, Vector3 v) {
        Vector3 local = rotation.Inverse() * v;
        Vector3 in = rb.inertia_;
        local = Vector3(in.x > 0 ? local.x / in.x : 0, in.y > 0 ? local.y / in.y : 0,
                        in.z > 0 ? local.z / in.z : 0);
        return rotation * local;
    }

    static void ClearPending(Rigidbody& rb) {
        rb.linearAcceleration_ = rb.linearDelta_ = Vector3::Zero();
        rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularDelta_ =
            Vector3::Zero();
    }

    void PushBody(BodyRecord& b, float dt) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        rb.SyncFromTransform();
        b.kinematicMoved = false;
        if (rb.isKinematic) {
            btTransform current = rb.poseChanged_
                                      ? CenterOfMassFrame(rb, rb.position_, rb.rotation_)
                                      : body.getWorldTransform();
            body.setInterpolationWorldTransform(current);
            body.setWorldTransform(current);
            if (rb.hasKinematicTarget_) {
                body.setWorldTransform(CenterOfMassFrame(rb, rb.kinematicTargetPosition_,
                                                         rb.kinematicTargetRotation_));
                b.kinematicMoved = true;
            }
            rb.poseChanged_ = false;
            ClearPending(rb);
            return;
        }
        if (rb.poseChanged_) {
            btTransform frame = CenterOfMassFrame(rb, rb.position_, rb.rotation_);
            body.setWorldTransform(frame);
            body.setInterpolationWorldTransform(frame);
            rb.poseChanged_ = false;
        }
        Vector3 accel = rb.linearAcceleration_;
        if (rb.useGravity) accel += settings.gravity;
        Vector3 v = rb.velocity_ + accel * dt + rb.linearDelta_;
        v *= 1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt);
        Vector3 angularAccel =
            rb.angularAcceleration_ + ApplyInverseInertia(rb, rb.rotation_, rb.torque_);
        Vector3 w = rb.angularVelocity_ + angularAccel * dt + rb.angularDelta_ +
                    ApplyInverseInertia(rb, rb.rotation_, rb.angularImpulse_);
        w *= 1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * dt);
        using C = RigidbodyConstraints;
        Vector3 linearFactor =
            AxisMask(rb.constraints, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
        Vector3 angularFactor =
            AxisMask(rb.constraints, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
        v = Scale(v, linearFactor);
        w = Scale(w, angularFactor);
        body.setLinearFactor(ToBt(linearFactor));
        body.setAngularFactor(ToBt(angularFactor));
        body.setLinearVelocity(ToBt(v));
        body.setAngularVelocity(ToBt(w));
        b.preStepVelocity = ToBt(v);
        ClearPending(rb);
    }

    void UpdateChildren(BodyRecord& b) {
        bool changed = false;
        for (ColliderRecord* c : b.children) {
            if (&c->collider->sceneObject() == &b.rb->sceneObject()) continue;
            btTransform t = ChildTransform(b, *c);
            if (SameTransform(t, c->childTransform)) continue;
            b.compound->updateChildTransform(c->childIndex, t, false);
            c->childTransform = t;
            changed = true;
        }
        if (changed) b.compound->recalculateLocalAabb();
    }

    // Calls work(body) for each body of writeOrder: the bodies on root objects in parallel
    // batches, then the deeper ones in order on this thread. A body's pose work reads and
    // brings up to date only transforms of its own root's subtree, and writes only its own
    // records, so results are the same in any order and for any thread count.
    template <typename Work>
    void ForEachBodyByRoot(const Work& work) {
        owner.jobs().RunParallelForBatch(rootBodies, kBodiesPerBatch, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) work(*writeOrder[static_cast<std::size_t>(i)]);
        });
        for (std::size_t i = static_cast<std::size_t>(rootBodies); i < writeOrder.size(); ++i)
            work(*writeOrder[i]);
    }

    void PrepareStep(float dt) {
        SyncStructure();
        movedBodies.clear();
        ForEachBodyByRoot([this, dt](BodyRecord& b) {
            if (!b.inWorld) return;
            PushBody(b, dt);
            UpdateChildren(b);
        });
        SyncStaticPoses();
    }

    void SyncStaticPoses() {
        for (auto& c : colliders) {
            if (!c->staticInWorld) continue;
            const Transform& t = c->collider->transform();
            if (t.changeCount() == c->stamp) continue;
            c->staticObject->setWorldTransform(PoseOf(t) * c->offset);
            dynamics.updateSingleAabb(c->staticObject.get());
            c->stamp = t.changeCount();
        }
    }

    // Transform writes made since the last step, applied now rather than at the next step.
    void SyncTransforms() {
        SyncStructure();
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rb;
            if (!b->inWorld || !rb.transformMovedByScript()) continue;
            rb.SyncFromTransform();
            PoseChangedNow(rb);
        }
        FlushMovedBodies();
        for (auto& b : bodies)
            if (b->inWorld) UpdateChildren(*b);
        SyncStaticPoses();
    }

    void PoseChangedNow(Rigidbody& rb) {
        if (std::find(movedBodies.begin(), movedBodies.end(), &rb) == movedBodies.end())
            movedBodies.push_back(&rb);
    }

    static void WriteBack(BodyRecord& b) {
        if (!b.inWorld) return;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (rb.isKinematic) {
            if (!b.kinematicMoved) return;
            rb.position_ = rb.kinematicTargetPosition_;
            rb.rotation_ = rb.kinematicTargetRotation_;
            rb.hasKinematicTarget_ = false;
        } else {
            const btTransform& t = body.getWorldTransform();
            Quaternion q = FromBt(t.getRotation()).Normalized();
            rb.rotation_ = q;
            rb.position_ = FromBt(t.getOrigin()) - q * rb.localCenterOfMass();
            rb.velocity_ = FromBt(body.getLinearVelocity());
            rb.angularVelocity_ = FromBt(body.getAngularVelocity());
        }
        rb.transform().SetPositionAndRotation(rb.position_, rb.rotation_);
    }

    static void TakeStamp(BodyRecord& b) { b.rb->transformStamp_ = b.rb->transform().changeCount(); }

    // Each moved body's pose goes to its transform, which marks the subtree below it stale
    // (most of the step's cost on a rider's bones). Bodies on root objects go in parallel
    // batches: their subtrees are disjoint, and a root's change count moves with no other
    // body's write, so its stamp is taken at once. The deeper bodies follow in order, parents
    // first, and take their stamps only after every write: a parent's write also counts as a
    // change of its children.
    void ReadBack() {
        owner.jobs().RunParallelForBatch(rootBodies, kBodiesPerBatch, [this](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                BodyRecord& b = *writeOrder[static_cast<std::size_t>(i)];
                WriteBack(b);
                TakeStamp(b);
            }
        });
        for (std::size_t i = static_cast<std::size_t>(rootBodies); i < writeOrder.size(); ++i)
            WriteBack(*writeOrder[i]);
        for (std::size_t i = static_cast<std::size_t>(rootBodies); i < writeOrder.size(); ++i)
            TakeStamp(*writeOrder[i]);
    }

    // --- joints ------------------------------------------------------------------------------

    BodyRecord* Simulated(Rigidbody* rb) const {
        return rb && rb->record_ && rb->record_->inWorld ? rb->record_ : nullptr;
    }

    void SyncJoints() {
        for (auto& jp : joints) {
            JointRecord& j = *jp;
            Joint& joint = *j.joint;
            BodyRecord* own = Simulated(joint.GetComponent<Rigidbody>());
            BodyRecord* connected = Simulated(joint.connectedBody);
            bool ready = !j.orphaned && own && (joint.connectedBody == nullptr || connected) &&
                         own != connected;
            if (j.constraint && (!ready || own != j.own || connected != j.connected ||
                                 joint.connectedBody != j.builtConnected))
                RemoveConstraint(j);
            if (!j.constraint && ready) BuildJoint(j, *own, connected);
        }
    }

    static btTransform ObjectPose(const Rigidbody& rb) {
        return btTransform(ToBt(rb.rotation_), ToBt(rb.position_));
    }
    static btTransform CenterOfMassLocal(const Rigidbody& rb) {
        return btTransform(btQuaternion::getIdentity(), ToBt(rb.localCenterOfMass()));
    }

    // The joint frame in the own object's frame: x the twist axis, y the swing axis, z the second
    // swing axis (the object's axes for a fixed joint).
    static btTransform JointFrameLocal(const Joint& joint, const Rigidbody& rb) {
        btMatrix3x3 basis = btMatrix3x3::getIdentity();
        if (auto* cj = dynamic_cast<const CharacterJoint*>(&joint)) {
            Vector3 x = cj->axis.Normalized();
            if (x.SqrLength() == 0) x = Vector3::Right();
            Vector3 y = cj->swingAxis - x * Dot(cj->swingAxis, x);
            y = y.Normalized();
            if (y.SqrLength() == 0) y = Cross(Vector3::Forward(), x).Normalized();
            if (y.SqrLength() == 0) y = Cross(Vector3::Up(), x).Normalized();
            Vector3 z = Cross(x, y);
            basis = btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        }
        return btTransform(basis, ToBt(Scale(joint.anchor, rb.transform().lossyScale())));
    }

    // Stores the own object's pose relative to the connected one (or the world) as the rest pose.
    static void CaptureRest(Joint& joint, const btTransform& relative) {
        joint.restPosition_ = FromBt(relative.getOrigin());
        joint.restRotation_ = FromBt(relative.getRotation());
        joint.restConnected_ = joint.connectedBody;
        joint.restCaptured_ = true;
    }

    void BuildJoint(JointRecord& j, BodyRecord& own, BodyRecord* connected) {
        Joint& joint = *j.joint;
        const Rigidbody& ownRb = *own.rb;
        btTransform local = JointFrameLocal(joint, ownRb);
        if (!joint.restCaptured_ || joint.restConnected_ != joint.connectedBody) {
            btTransform otherPose =
                connected ? ObjectPose(*connected->rb) : btTransform::getIdentity();
            CaptureRest(joint, otherPose.inverse() * ObjectPose(ownRb));
        }
        // The joint frame seen from the connected body, in its rest pose.
        btTransform rest =
            btTransform(ToBt(joint.restRotation_), ToBt(joint.restPosition_)) * local;
        btRigidBody& ownBody = *own.body;
        btRigidBody& other = connected ? *connected->body : btTypedConstraint::getFixedBody();
        btTransform frameOwn = CenterOfMassLocal(ownRb).inverse() * local;
        btTransform frameOther =
            connected ? CenterOfMassLocal(*connected->rb).inverse() * rest : rest;

        if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
            constexpr float kRad = 0.0174532925f;
            float low = std::min(cj->lowTwistLimit, cj->highTwistLimit) * kRad;
            float high = std::max(cj->lowTwistLimit, cj->highTwistLimit) * kRad;
            float s1 = std::clamp(cj->swing1Limit, 0.0f, 89.0f) * kRad;
            float s2 = std::clamp(cj->swing2Limit, 0.0f, 179.0f) * kRad;
            // Angles are the x-y-z Euler angles of the relative rotation; the middle one (the first
            // swing) must stay within ±90°.
            auto dof = std::make_unique<btGeneric6DofSpring2Constraint>(other, ownBody, frameOther,
                                                                        frameOwn, RO_XYZ);
            dof->setLinearLowerLimit(btVector3(0, 0, 0));
            dof->setLinearUpperLimit(btVector3(0, 0, 0));
            // Bullet measures the twist the other way round from our rotations.
            dof->setAngularLowerLimit(btVector3(-high, -s1, -s2));
            dof->setAngularUpperLimit(btVector3(-low, s1, s2));
            j.constraint = std::move(dof);
        } else {
            j.constraint =
                std::make_unique<btFixedConstraint>(other, ownBody, frameOther, frameOwn);
        }
        dynamics.addConstraint(j.constraint.get(), !joint.enableCollision);
        j.own = &own;
        j.connected = connected;
        j.builtConnected = joint.connectedBody;
    }

    // --- contacts ----------------------------------------------------------------------------

    struct Side {
        std::uint64_t serial = 0;
        BodyRecord* body = nullptr;
        ColliderRecord* staticCollider = nullptr;
    };

    static Side SideOf(const btCollisionObject* o) {
        Side s;
        if (o->getUserIndex() == kBodyObject) {
            s.body = static_cast<BodyRecord*>(o->getUserPointer());
            s.serial = s.body->serial;
        } else if (o->getUserIndex() == kStaticObject) {
            s.staticCollider = static_cast<ColliderRecord*>(o->getUserPointer());
            s.serial = s.staticCollider->serial;
        }
        return s;
    }

    static Collider* ColliderAt(const Side& s, int childIndex) {
        if (s.staticCollider) return s.staticCollider->collider;
        if (!s.body || s.body->children.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(s.body->children.size()))
            return s.body->children[static_cast<std::size_t>(childIndex)]->collider;
        return s.body->children.front()->collider;
    }

    static Vector3 PreStepVelocity(const Side& s) {
        if (!s.body) return Vector3::Zero();
        if (s.body->rb->isKinematic) return FromBt(s.body->body->getLinearVelocity());
        return FromBt(s.body->preStepVelocity);
    }

    // Adds the report for `self` about a new pair; `selfIsBody0` tells its side in the manifolds.
    void AddReport(const Side& self, const Side& other, std::size_t groupBegin,
                   std::size_t groupEnd) {
        SceneObject* recipient =
            self.body
                ? &self.body->rb->sceneObject()
                : (self.staticCollider ? &self.staticCollider->collider->sceneObject() : nullptr);
        if (!recipient) return;
        Report r;
        r.first = contacts.size();
        Vector3 impulse;
        for (std::size_t g = groupBegin; g < groupEnd; ++g) {
            const btPersistentManifold& m =
                *dispatcher.getManifoldByIndexInternal(manifolds[g].manifold);
            bool selfIs0 = SideOf(m.getBody0()).serial == self.serial;
            float sign = selfIs0 ? 1.0f : -1.0f;
            for (int p = 0; p < m.getNumContacts(); ++p) {
                const btManifoldPoint& pt = m.getContactPoint(p);
                ContactPoint cp;
                cp.point =
                    FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
                cp.normal = FromBt(pt.m_normalWorldOnB) * sign;
                cp.separation = pt.getDistance();
                cp.thisCollider = ColliderAt(self, selfIs0 ? pt.m_index0 : pt.m_index1);
                cp.otherCollider = ColliderAt(other, selfIs0 ? pt.m_index1 : pt.m_index0);
                contacts.push_back(cp);
                btVector3 j = pt.m_normalWorldOnB * pt.getAppliedImpulse() +
                              pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                              pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
                impulse += FromBt(j) * sign;
            }
        }
        r.count = contacts.size() - r.first;
        if (r.count == 0) return;
        Collider* otherCollider = contacts[r.first].otherCollider;
        if (!otherCollider) return;
        r.recipient = recipient->handle();
        r.other = otherCollider->sceneObject().handle();
        r.collision.other = &otherCollider->sceneObject();
        r.collision.collider = otherCollider;
        r.collision.rigidbody = other.body ? other.body->rb : nullptr;
        r.collision.relativeVelocity = PreStepVelocity(self) - PreStepVelocity(other);
        r.collision.impulse = impulse;
        reports.push_back(r);
    }

    void GatherContacts() {
        reports.clear();
        contacts.clear();
        manifolds.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            if (m.getNumContacts() == 0) continue;
            std::uint64_t a = SideOf(m.getBody0()).serial, b = SideOf(m.getBody1()).serial;
            if (a == 0 || b == 0) continue;
            manifolds.push_back({std::min(a, b), std::max(a, b), i});
        }
        std::sort(
            manifolds.begin(), manifolds.end(), [](const ManifoldRef& x, const ManifoldRef& y) {
                return x.a != y.a ? x.a < y.a : (x.b != y.b ? x.b < y.b : x.manifold < y.manifold);
            });
        nextTouching.clear();
        std::size_t g = 0;
        while (g < manifolds.size()) {
            std::size_t end = g;
            bool impact = false;
            while (end < manifolds.size() && manifolds[end].a == manifolds[g].a &&
                   manifolds[end].b == manifolds[g].b) {
                const btPersistentManifold& m =
                    *dispatcher.getManifoldByIndexInternal(manifolds[end].manifold);
                for (int p = 0; p < m.getNumContacts(); ++p)
                    impact |= m.getContactPoint(p).getAppliedImpulse() > 0;
                ++end;
            }
            PairKey key{manifolds[g].a, manifolds[g].b};
            bool known = std::binary_search(touching.begin(), touching.end(), key);
            if (known || impact) nextTouching.push_back(key);
            if (!known && impact) {
                const btPersistentManifold& m =
                    *dispatcher.getManifoldByIndexInternal(manifolds[g].manifold);
                Side s0 = SideOf(m.getBody0()), s1 = SideOf(m.getBody1());
                const Side& lo = s0.serial == key.a ? s0 : s1;
                const Side& hi = s0.serial == key.a ? s1 : s0;
                AddReport(lo, hi, g, end);
                AddReport(hi, lo, g, end);
            }
            g = end;
        }
        touching.swap(nextTouching);
    }

    void DispatchReports() {
        for (std::size_t i = 0; i < reports.size(); ++i) {
            Report& r = reports[i];
            SceneObject* o = r.recipient.Get();
            if (!o || !o->activeInHierarchy() || !r.other.Get()) continue;
            r.collision.contacts =
                std::span<const ContactPoint>(contacts.data() + r.first, r.count);
            owner.DeliverCollision(*o, r.collision);
        }
        reports.clear();
    }

    // --- ray casts ---------------------------------------------------------------------------

    struct RayCallback final : btCollisionWorld::RayResultCallback {
        Vector3 origin, direction;
        float castLength = 0, maxDistance = 0;
        LayerMask mask;
        Collider* collider = nullptr;
        btVector3 normal{0, 1, 0};
        float distance = 0;

        // Set while rays run on several threads: the collider checks below read scene
        // transforms, whose world poses are worked out (and cached) on first read.
        std::mutex* colliderReads = nullptr;

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normalInWorldSpace) override {
            if (colliderReads == nullptr) return AddResult(r, normalInWorldSpace);
            std::lock_guard lock(*colliderReads);
            return AddResult(r, normalInWorldSpace);
        }

        btScalar AddResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
            Collider* c = Resolve(r);
            if (!c || c->isTrigger || !mask.Contains(c->layer())) return m_closestHitFraction;
            if (PrimitiveContains(*c, origin)) return m_closestHitFraction;
            float d = r.m_hitFraction * castLength;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() *
                                                   r.m_hitNormalLocal;
            // Bullet's convex ray test is iterative; primitives get the exact answer.
            Vector3 exactNormal;
            switch (RayPrimitive(*c, origin, direction, d, exactNormal)) {
                case PrimitiveRayResult::Miss:
                    return m_closestHitFraction;
                case PrimitiveRayResult::Hit:
                    n = ToBt(exactNormal);
                    break;
                case PrimitiveRayResult::NotPrimitive:
                    break;
            }
            btScalar fraction = d / castLength;
            if (d > maxDistance || fraction >= m_closestHitFraction || r.m_hitFraction <= 0)
                return m_closestHitFraction;
            if (c->kind() == ColliderKind::HeightField &&
                static_cast<const HeightFieldCollider*>(c)->IsHoleAt(origin + direction * d))
                return m_closestHitFraction;
            m_closestHitFraction = fraction;
            m_collisionObject = r.m_collisionObject;
            normal = n;
            collider = c;
            distance = d;
            return fraction;
        }

        static Collider* Resolve(const btCollisionWorld::LocalRayResult& r) {
            const btCollisionObject* o = r.m_collisionObject;
            if (o->getUserIndex() == kStaticObject)
                return static_cast<ColliderRecord*>(o->getUserPointer())->collider;
            if (o->getUserIndex() != kBodyObject) return nullptr;
            auto* b = static_cast<BodyRecord*>(o->getUserPointer());
            if (b->children.empty()) return nullptr;
            int index = 0;
            if (b->children.size() > 1 && r.m_localShapeInfo &&
                r.m_localShapeInfo->m_shapePart == -1)
                index = r.m_localShapeInfo->m_triangleIndex;
            if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
            return b->children[static_cast<std::size_t>(index)]->collider;
        }
    };

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask) {
        Vector3 dir = direction.Normalized();
        if (dir.SqrLength() == 0 || !(maxDistance >= 0) || mask.value == 0) return false;
        RayCallback cb;
        SetUpRay(cb, origin, dir, maxDistance, mask);
        if (concurrentQueries) {
            cb.colliderReads = &colliderReads;
            ConcurrentRayTest(ToBt(origin), ToBt(origin + dir * cb.castLength), cb,
                              rayStacks[static_cast<std::size_t>(owner.jobs().CurrentSlot())]);
            return TakeHit(cb, origin, dir, hit);
        }
        if (topologyDirty) SyncStructure();
        if (!movedBodies.empty()) FlushMovedBodies();
        // Whole objects whose colliders are all on layers outside the mask are skipped by their
        // filter groups, before any shape is looked at.
        if (layerGroupsVersion != owner.structureVersion()) RefreshGroupsAndBodyLayers();
        dynamics.rayTest(ToBt(origin), ToBt(origin + dir * cb.castLength), cb);
        return TakeHit(cb, origin, dir, hit);
    }

    static void SetUpRay(RayCallback& cb, Vector3 origin, Vector3 dir, float maxDistance, LayerMask mask) {
        float limit = std::isfinite(maxDistance) ? maxDistance : 1e6f;
        cb.origin = origin;
        cb.direction = dir;
        // A little beyond the limit, so that a hit at exactly the limit is found.
        cb.castLength = limit + std::max(1e-4f, limit * 1e-5f);
        cb.maxDistance = limit;
        cb.mask = mask;
        cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        cb.m_collisionFilterMask = static_cast<int>(mask.value);
    }

    // --- ray casts from several threads ---------------------------------------------------------
    // Between BeginConcurrentQueries and EndConcurrentQueries nothing changes the simulation, so
    // rays walk the broadphase trees as they stand. Bullet's own walk shares one stack per
    // broadphase; this one takes the calling thread's, and visits the same nodes in the same
    // order, so the hits are those of the serial query.
    bool concurrentQueries = false;
    std::vector<btAlignedObjectArray<const btDbvtNode*>> rayStacks;  // one per job-system slot
    std::mutex colliderReads;

    void BeginConcurrentQueries() {
        if (topologyDirty) SyncStructure();
        if (!movedBodies.empty()) FlushMovedBodies();
        if (layerGroupsVersion != owner.structureVersion()) RefreshGroupsAndBodyLayers();
        const auto slots = static_cast<std::size_t>(owner.jobs().SlotCount());
        if (rayStacks.size() < slots) rayStacks.resize(slots);
        concurrentQueries = true;
    }

    // Each leaf the ray's box test lets through, as btCollisionWorld::rayTest treats it.
    struct LeafRay final : btBroadphaseRayCallback, btDbvt::ICollide {
        btTransform from, to;
        btCollisionWorld::RayResultCallback* result = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            if (result->m_closestHitFraction == btScalar(0)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (result->needsCollision(object->getBroadphaseHandle()))
                btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                                object->getWorldTransform(), *result);
            return true;
        }
        void Process(const btDbvtNode* leaf) override { process(static_cast<const btDbvtProxy*>(leaf->data)); }
    };

    void ConcurrentRayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
                           btAlignedObjectArray<const btDbvtNode*>& stack) const {
        LeafRay ray;
        ray.from.setIdentity();
        ray.from.setOrigin(from);
        ray.to.setIdentity();
        ray.to.setOrigin(to);
        ray.result = &result;
        btVector3 dir = (to - from);
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            ray.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
        }
        ray.m_lambda_max = dir.dot(to - from);
        const btVector3 noExtent(0, 0, 0);
        for (const btDbvt& set : broadphase.m_sets)
            set.rayTestInternal(set.m_root, from, to, ray.m_rayDirectionInverse, ray.m_signs, ray.m_lambda_max,
                                noExtent, noExtent, stack, ray);
    }

    static bool TakeHit(const RayCallback& cb, Vector3 origin, Vector3 dir, RaycastHit& hit) {
        if (!cb.collider) return false;
        hit.collider = cb.collider;
        hit.distance = cb.distance;
        hit.point = origin + dir * cb.distance;
        hit.normal = FromBt(cb.normal).Normalized();
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world)
    : WorldSystem(world), impl_(std::make_unique<Impl>(world, settings_)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the service must not point at freed records.
    for (auto& b : impl_->bodies) b->rb->record_ = nullptr;
    for (auto& c : impl_->colliders) c->collider->record_ = nullptr;
    for (auto& j : impl_->joints) j->joint->record_ = nullptr;
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                          [](auto& b) { return b->inWorld; }));
}

int PhysicsWorld::staticColliderCount() const {
    return static_cast<int>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                          [](auto& c) { return c->staticInWorld; }));
}

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.record_) return;
    std::unique_ptr<BodyRecord> rec = impl_->spareBodies.Take();
    rec->rb = &rb;
    rec->serial = impl_->nextSerial++;
    rb.record_ = rec.get();
    rb.position_ = rb.transform().position();
    rb.rotation_ = rb.transform().rotation();
    rb.transformStamp_ = rb.transform().changeCount();
    rb.poseChanged_ = false;
    rb.hasKinematicTarget_ = false;
    impl_->bodies.push_back(std::move(rec));
    impl_->bodyObjectsDirty = true;
    impl_->topologyDirty = true;
    impl_->orderDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    BodyRecord* rec = rb.record_;
    if (!rec) return;
    impl_->TakeOutOfWorld(*rec);
    for (auto& c : impl_->colliders)
        if (c->owner == rec) {
            c->owner = nullptr;
            c->childIndex = -1;
        }
    for (auto& j : impl_->joints)
        if (j->own == rec || j->connected == rec) impl_->RemoveConstraint(*j);
    auto& movedList = impl_->movedBodies;
    movedList.erase(std::remove(movedList.begin(), movedList.end(), &rb), movedList.end());
    auto& order = impl_->writeOrder;
    if (auto at = std::find(order.begin(), order.end(), rec); at != order.end()) {
        if (at - order.begin() < impl_->rootBodies) --impl_->rootBodies;
        order.erase(at);
    }
    impl_->spareBodies.Keep(impl_->bodies, rec);
    rb.record_ = nullptr;
    impl_->bodyObjectsDirty = true;
    Impl::ClearPending(rb);
    rb.hasKinematicTarget_ = false;
    impl_->topologyDirty = true;
}

void PhysicsWorld::Forget(Rigidbody& rb) {
    for (auto& j : impl_->joints)
        if (j->joint->connectedBody == &rb) {
            impl_->RemoveConstraint(*j);
            j->joint->connectedBody = nullptr;
            // Without its partner the joint would hold the body to the world instead: keep it off.
            j->orphaned = true;
        }
}

void PhysicsWorld::Add(Collider& c) {
    if (c.record_) return;
    std::unique_ptr<ColliderRecord> rec = impl_->spareColliders.Take();
    rec->collider = &c;
    rec->serial = impl_->nextSerial++;
    rec->trigger = c.isTrigger;
    c.record_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Collider& c) {
    ColliderRecord* rec = c.record_;
    if (!rec) return;
    if (BodyRecord* b = rec->owner) {
        // Rebuild the body without this shape now: the compound must not keep a freed child.
        b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), rec),
                           b->colliders.end());
        if (b->inWorld) impl_->RebuildBody(*b);
        b->children.erase(std::remove(b->children.begin(), b->children.end(), rec),
                          b->children.end());
    }
    impl_->RemoveStatic(*rec);
    impl_->spareColliders.Keep(impl_->colliders, rec);
    c.record_ = nullptr;
    impl_->topologyDirty = true;
}

void PhysicsWorld::Add(Joint& j) {
    if (j.record_) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &j;
    j.record_ = rec.get();
    impl_->joints.push_back(std::move(rec));
    impl_->topologyDirty = true;
    // The rest pose is the one the objects have when the joint first goes live (a template's
    // pose), before scripts bend the bodies.
    if (!j.restCaptured_ && j.connectedBody) {
        btTransform other(ToBt(j.connectedBody->transform().rotation()),
                          ToBt(j.connectedBody->transform().position()));
        btTransform own(ToBt(j.transform().rotation()), ToBt(j.transform().position()));
        Impl::CaptureRest(j, other.inverse() * own);
    }
}

void PhysicsWorld::Remove(Joint& j) {
    JointRecord* rec = j.record_;
    if (!rec) return;
    impl_->RemoveConstraint(*rec);
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& x) { return x.get() == rec; }),
               list.end());
    j.record_ = nullptr;
}

void PhysicsWorld::PoseChanged(Rigidbody& rb) {
    impl_->PoseChangedNow(rb);
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncTransforms();
}

bool PhysicsWorld::RaysMaySeeBodies(LayerMask mask) const {
    return impl_->layerGroupsVersion != world().structureVersion() || (mask.value & impl_->bodyLayers) != 0;
}

void PhysicsWorld::OnBeginParallelSteps() { impl_->BeginConcurrentQueries(); }

void PhysicsWorld::OnEndParallelSteps() { impl_->concurrentQueries = false; }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) {
    return impl_->Raycast(origin, direction, hit, maxDistance, mask);
}

void PhysicsWorld::OnSimulate(float dt) {
    if (dt <= 0) return;
    impl_->dynamics.getSolverInfo().m_numIterations = std::max(1, settings_.solverIterations);
    impl_->PrepareStep(dt);
    impl_->dynamics.stepSimulation(dt, 0);
    impl_->ReadBack();
    impl_->GatherContacts();
}

void PhysicsWorld::OnAfterSimulate() {
    impl_->DispatchReports();
}

void PhysicsWorld::OnFrameEnd() {
    if (!impl_->topologyDirty) return;
    btDiscreteDynamicsWorld& dynamics = impl_->dynamics;
    const int before = dynamics.getNumCollisionObjects();
    impl_->SyncStructure();
    // New static colliders get the box a step would give them now too (the widening by the
    // contact threshold), so that their first step finds them at rest.
    btCollisionObjectArray& objects = dynamics.getCollisionObjectArray();
    for (int i = std::max(0, before); i < objects.size(); ++i)
        if (objects[i]->getUserIndex() == kStaticObject) dynamics.updateSingleAabb(objects[i]);
}

}  // namespace engine
