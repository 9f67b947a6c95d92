/*
 * Walks a node along the corners that a navigation mesh returns. SetDestination plans the route
 * and fills m_path, then each update spends a distance budget on those corners until the last is
 * close enough and arrive() runs. m_moving is set once a path is ready, so a failed request leaves
 * the agent standing.
 */
#include "runtime/nav/NavAgent.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"

namespace rt {

namespace {
std::string show(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", double(p.x), double(p.y));
    return text;
}
float distanceBetween(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

void NavAgent::methods(MethodList<NavAgent>& m) {
    m("SetDestination", &NavAgent::setDestinationByName);
    m("Stop", &NavAgent::Stop);
}

void NavAgent::setDestinationByName(std::string target) {
    if (target.empty()) return SetDestination(m_destination);
    float x = 0, y = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "3, 4" converts two values and is a point, while "3, 4x"
    // converts three and is looked up as a node path instead.
    if (std::sscanf(target.c_str(), " %f , %f %c", &x, &y, &rest) == 2 && std::isfinite(x) &&
        std::isfinite(y))
        return SetDestination({x, y});
    const Scene* scene = node().scene();
    if (const Node* n = scene ? scene->findPath(target) : nullptr) return SetDestination(n->position().xy());
    logWarning("NavAgent on \"", node().name(), "\": no node \"", target, "\" in the scene to head for");
}

void NavAgent::SetDestination(Vec2 to) {
    // Stored before the checks, so an empty text later retries this point even if it fails now.
    // The old path is dropped first too, so an early return cannot leave the agent following it.
    m_destination = to;
    m_arrived = false;
    m_moving = false;
    m_path.clear();
    const std::string who = "NavAgent on \"" + node().name() + "\": ";
    if (!std::isfinite(to.x) || !std::isfinite(to.y)) {
        logWarning(who, "destination is not a point; not moving");
        return;
    }
    const NavMesh* mesh = navMesh.get();
    if (!mesh) {
        logWarning(who, "no navigation mesh",
                   navMesh.path.empty() ? "" : " (\"" + navMesh.path + "\" not loaded)", "; destination ",
                   show(to), " ignored");
        return;
    }
    Vec3 at = node().position();
    if (!mesh->contains(at.xy())) {
        std::optional<Vec2> onMesh = mesh->nearestPoint(at.xy());
        if (!onMesh) {
            logWarning(who, "standing at ", show(at.xy()), " with no navigation mesh near; not moving");
            return;
        }
        logInfo(who, "start ", show(at.xy()), " is off the navigation mesh; snapped to ", show(*onMesh));
        // Only x and y snap; z stays, here and in advance().
        at = {onMesh->x, onMesh->y, at.z};
        node().setPosition(at);
    }
    Result<std::vector<Vec2>> path = mesh->findPath(at.xy(), to);
    if (!path || path->empty()) {
        logWarning(who, "no path from ", show(at.xy()), " to ", show(to), ": ",
                   path ? std::string("empty") : path.error());
        return;
    }
    const Vec2 end = path->back();
    if (distanceBetween(end, to) > std::max(stoppingDistance, 0.5f))
        logInfo(who, "destination ", show(to), " is off the navigation mesh or out of reach; going to ",
                show(end), " instead");
    m_path.assign(path->begin() + 1, path->end()); // the first corner is where the agent stands
    // A path of one corner leaves nothing after the first is dropped. Putting the end back gives
    // advance() a target, so arrival is still reported.
    if (m_path.empty()) m_path.push_back(end);
    m_moving = true;
}

void NavAgent::Stop() {
    m_moving = false;
    m_path.clear();
}

void NavAgent::onUpdate() {
    advance(float(runtime().clock().deltaTime()));
}

void NavAgent::advance(float seconds) {
    if (!m_moving || m_path.empty()) return;
    Vec3 at = node().position();
    Vec2 p = at.xy();
    // At speed 300 a step of 0.1 s gives 30 units. With corners 20 and then 40 units apart, the
    // agent passes the first and goes 10 towards the second. Negative speed or time counts as
    // zero.
    float budget = std::max(0.0f, speed) * std::max(0.0f, seconds);
    while (!m_path.empty()) {
        const Vec2 target = m_path.front();
        const float d = distanceBetween(p, target);
        if (m_path.size() == 1 && d <= stoppingDistance) break;
        // Here d exceeds a budget that is never negative, so the division cannot be by zero.
        if (d > budget) {
            p = p + (target - p) * (budget / d);
            break;
        }
        p = target;
        budget -= d;
        // The last corner stays in the path for the arrival test below.
        if (m_path.size() == 1) break;
        m_path.erase(m_path.begin());
    }
    node().setPosition({p.x, p.y, at.z});
    // The small floor lets an agent with a stopping distance of 0 arrive despite rounding.
    if (m_path.size() == 1 && distanceBetween(p, m_path.front()) <= std::max(stoppingDistance, 1e-3f))
        arrive();
}

void NavAgent::arrive() {
    // State is settled before the callback, so a SetDestination made inside it is not overwritten.
    m_moving = false;
    m_path.clear();
    m_arrived = true;
    if (onArrived) {
        auto call = onArrived; // it may set a new destination, or a new callback
        call();
    }
}

void registerNavComponents() {
    registerComponent<NavAgent>("NavAgent");
}

} // namespace rt
