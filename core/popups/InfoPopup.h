#pragma once
// InfoPopup: the waiting indicator of a waiting popup. Every frame the loader shows exactly while the
// popup's info text is empty, and its first child (the spinning image) turns about the view axis.

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"

class InfoPopup : public rt::Component {
public:
    float rotationSpeed = -270; // degrees per second; negative turns clockwise on screen
    rt::Ref<rt::Node> loader;

    template <class V>
    void fields(V& v) {
        v("rotationSpeed", rotationSpeed);
        v("loader", loader);
    }

protected:
    void onUpdate() override;
};
