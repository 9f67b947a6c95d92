#pragma once
// NavAgent: moves its node along a path on a navigation mesh towards a destination, at `speed` world
// units per second of the runtime clock (animation time: virtual in headless runs). It stops within
// `stoppingDistance` of the destination and calls onArrived once.
//
// A destination off the mesh sends the agent to the nearest reachable point, with one log line naming
// both points; an agent standing off the mesh first snaps onto it (logged); with no mesh it logs and
// stays. Animation events and buttons call "SetDestination" with a text: "x, y" in world units, or the
// path of a node in the agent's scene ("Level3/Hole": it heads for that node's position), or nothing (it
// paths again to the destination it has).

#include <functional>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/nav/NavMesh.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

class NavAgent : public Component {
public:
    Asset<NavMesh> navMesh;
    float speed = 300;
    float stoppingDistance = 2;
    /// Kept this far from the walls by the mesh itself (the packer shrinks the walkable area by it).
    float radius = 10;

    template <class V>
    void fields(V& v) {
        v("navMesh", navMesh);
        v("speed", speed);
        v("stoppingDistance", stoppingDistance);
        v("radius", radius);
    }
    static void methods(MethodList<NavAgent>& m);

    /// Called once each time the agent arrives.
    std::function<void()> onArrived;

    void SetDestination(Vec2 destination);
    void Stop();
    bool hasArrived() const { return m_arrived; }
    bool isMoving() const { return m_moving; }
    Vec2 destination() const { return m_destination; }
    /// The corners still ahead, the current target first.
    const std::vector<Vec2>& path() const { return m_path; }

    /// Moves by `seconds` (the frame does this with the clock's step).
    void advance(float seconds);

protected:
    void onUpdate() override;

private:
    void setDestinationByName(std::string target);
    void arrive();

    Vec2 m_destination;
    std::vector<Vec2> m_path;
    bool m_moving = false;
    bool m_arrived = false;
};

/// Registers NavAgent (bundles decode NavMesh assets themselves). Safe to call more than once.
void registerNavComponents();

} // namespace rt
