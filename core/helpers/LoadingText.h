#pragma once
// A label whose text is followed by a growing row of dots while something loads.

#include <string>

#include "runtime/scene/Component.h"

class LoadingText : public rt::Component {
public:
    float startDelay = 0;     // seconds before the dots start
    int numberOfDots = 3;     // at most this many dots are seen
    std::string animatedText; // the label's text as designed

    template <class V>
    void fields(V& v) {
        v("startDelay", startDelay);
        v("numberOfDots", numberOfDots);
        v("animatedText", animatedText);
    }

protected:
    void onStart() override;

private:
    rt::Routine animate();
};
