#pragma once
// Input: the keyboard and pointer as the frame sees them. The window (or a scenario, or a test) feeds
// events in; the event system hands pointer events to the scene in the order they came, and the keys and
// text of a frame are readable by any component during that frame.
//
// A pointer is the mouse or the first finger; SDL turns touches into mouse events for us.

#include <bitset>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/input/Key.h"

namespace rt {

struct PointerInput {
    enum class Kind { Move, Down, Up, Scroll };
    Kind kind = Kind::Move;
    Vec2 position;
    Vec2 scroll; // wheel steps, y up
    int button = 0;
};

/// One key press (with auto-repeats) or one piece of typed text, in the order they came.
struct KeyboardInput {
    Key key = Key::Unknown; // Unknown for text
    bool repeat = false;
    std::string text;
    bool isText() const { return !text.empty(); }
};

class Input {
public:
    // --- feeding (screen pixels, origin bottom left, y up) ---
    void movePointer(Vec2 position);
    void pressPointer(Vec2 position, int button = 0);
    void releasePointer(Vec2 position, int button = 0);
    void scroll(Vec2 delta);
    void pressKey(Key key, bool repeat = false);
    void releaseKey(Key key);
    void enterText(std::string utf8);
    /// The window lost focus: keys and the pointer count as released.
    void releaseAll();

    // --- reading during a frame ---
    Vec2 pointerPosition() const { return m_pointer; }
    bool pointerHeld() const { return m_pointerHeld; }
    /// Pressed during this frame.
    bool keyDown(Key key) const { return m_down.test(size_t(key)); }
    /// Down now, or pressed during this frame (a press and release within one frame still counts).
    bool keyHeld(Key key) const { return m_held.test(size_t(key)) || m_down.test(size_t(key)); }
    bool keyUp(Key key) const { return m_up.test(size_t(key)); }
    bool anyKeyDown() const { return m_down.any(); }
    bool shiftHeld() const { return keyHeld(Key::Shift); }
    bool controlHeld() const { return keyHeld(Key::Control); }
    /// Key presses and text of this frame, in order (what a text field consumes).
    const std::vector<KeyboardInput>& keyboardThisFrame() const { return m_frameKeyboard; }
    /// A key of this frame was handled (focus moved, a popup closed): later readers no longer see it.
    void useKey(Key key);
    /// The same for keyDown() only: the text field being edited still reads the key among the typed ones.
    void useKeyDown(Key key) { m_down.reset(size_t(key)); }

    // --- frame, for the event system ---
    /// Starts a frame: the keyboard events fed since the last frame become this frame's.
    void beginFrame();
    /// Pointer events fed since the last call, oldest first.
    std::vector<PointerInput> takePointerEvents();
    bool hasPending() const { return !m_pointerQueue.empty() || !m_keyboardQueue.empty(); }

private:
    struct KeyEdge {
        Key key;
        bool down;
        bool repeat;
        std::string text;
    };
    void touched();

    Vec2 m_pointer;
    bool m_pointerHeld = false;
    std::vector<PointerInput> m_pointerQueue;
    std::vector<KeyEdge> m_keyboardQueue;
    std::bitset<size_t(Key::Count)> m_down, m_up, m_held;
    std::vector<KeyboardInput> m_frameKeyboard;
};

} // namespace rt
