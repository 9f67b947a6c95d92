#pragma once
// MotionTrail: a fading ribbon behind a moving node (a rolling ball, a flying ship). It remembers where
// the node was over the last `time` seconds of the runtime clock and draws a strip through those points
// that narrows and fades towards its tail.

#include <vector>

#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Graphic.h"

namespace rt {

class MotionTrail : public Graphic {
public:
    float time = 0.5f;     // seconds a point stays
    float width = 24;      // at the head, in world units
    float minDistance = 4; // a new point once the node moved this far
    bool emitting = true;

    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
        v("time", time);
        v("width", width);
        v("minDistance", minDistance);
        v("emitting", emitting);
    }
    static void methods(MethodList<MotionTrail>& m) {
        m("Clear", &MotionTrail::Clear);
        m("SetEmitting", &MotionTrail::SetEmitting);
    }

    void Clear();
    void SetEmitting(bool on) { emitting = on; }
    int pointCount() const { return int(m_points.size()); }

    void draw(Renderer& renderer, const Mat4& world, float alpha) override;
    bool hitLocal(Vec2) const override { return false; }
    uint64_t visualHash(RectF rect) const override;

protected:
    void onUpdate() override;

private:
    struct Point {
        Vec2 at;
        double born = 0;
    };
    std::vector<Point> m_points; // oldest first
    double m_now = 0;
};

} // namespace rt
