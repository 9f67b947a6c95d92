#include "core/helpers/LoadingText.h"

#include "runtime/ui/Text.h"

void LoadingText::onStart() {
    auto* label = get<rt::Text>();
    if (!label) return;
    animatedText = label->getText();
    label->setText("");
    startRoutine(animate());
}

rt::Routine LoadingText::animate() {
    co_await rt::seconds(startDelay);
    for (;;) {
        auto* label = get<rt::Text>();
        if (!label) co_return;
        label->setText(animatedText);
        // The dot past the last is never shown: the plain text returns in the same frame.
        for (int dots = 1; dots <= numberOfDots + 1; ++dots) {
            co_await rt::seconds(0.5f);
            if (dots <= numberOfDots) label->setText(label->getText() + ".");
        }
    }
}
