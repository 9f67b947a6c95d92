/*
 * Buffers raw pointer and keyboard input between frames. The press, release, move and text calls
 * only queue; beginFrame() turns the keyboard queue into this frame's down, up and held keys,
 * while pointer events wait for takePointerEvents(). Pointer position and held state change at
 * once, key state only with the next frame.
 */
#include "runtime/input/Input.h"

#include "runtime/scene/Runtime.h"

namespace rt {

void Input::touched() {
    // Anything the learner does may change the screen.
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Input::movePointer(Vec2 position) {
    m_pointer = position;
    m_pointerQueue.push_back({PointerInput::Kind::Move, position, {}, 0});
    touched();
}

void Input::pressPointer(Vec2 position, int button) {
    m_pointer = position;
    m_pointerHeld = true;
    m_pointerQueue.push_back({PointerInput::Kind::Down, position, {}, button});
    touched();
}

void Input::releasePointer(Vec2 position, int button) {
    m_pointer = position;
    m_pointerHeld = false;
    m_pointerQueue.push_back({PointerInput::Kind::Up, position, {}, button});
    touched();
}

void Input::scroll(Vec2 delta) {
    // The wheel brings no position, so the last known one is used.
    m_pointerQueue.push_back({PointerInput::Kind::Scroll, m_pointer, delta, 0});
    touched();
}

void Input::pressKey(Key key, bool repeat) {
    if (key == Key::Unknown) return;
    m_keyboardQueue.push_back({key, true, repeat, {}});
    touched();
}

void Input::releaseKey(Key key) {
    if (key == Key::Unknown) return;
    m_keyboardQueue.push_back({key, false, false, {}});
    touched();
}

void Input::enterText(std::string utf8) {
    if (utf8.empty()) return;
    m_keyboardQueue.push_back({Key::Unknown, true, false, std::move(utf8)});
    touched();
}

// Key releases are queued like real ones, so their up edges appear in the next frame.
void Input::releaseAll() {
    for (size_t k = 0; k < m_held.size(); ++k)
        if (m_held.test(k)) m_keyboardQueue.push_back({Key(k), false, false, {}});
    if (m_pointerHeld) releasePointer(m_pointer);
    touched();
}

// Edges last one frame, held keys until their release. A key pressed and released between two
// frames has both down and up set but is not held.
void Input::beginFrame() {
    m_down.reset();
    m_up.reset();
    m_frameKeyboard.clear();
    for (KeyEdge& e : m_keyboardQueue) {
        if (!e.text.empty()) {
            m_frameKeyboard.push_back({Key::Unknown, false, std::move(e.text)});
            continue;
        }
        size_t k = size_t(e.key);
        if (e.down) {
            // A repeat is no new press: it reaches the frame's keyboard list but sets no down
            // edge.
            if (!e.repeat) m_down.set(k);
            m_held.set(k);
            m_frameKeyboard.push_back({e.key, e.repeat, {}});
        } else {
            m_up.set(k);
            m_held.reset(k);
        }
    }
    m_keyboardQueue.clear();
}

// Takes away the press and its list entries; held and up stay as they are.
void Input::useKey(Key key) {
    m_down.reset(size_t(key));
    // A window types a space as well as pressing Space: a Space that pressed a button types nothing.
    std::erase_if(m_frameKeyboard, [&](const KeyboardInput& k) {
        return k.isText() ? key == Key::Space && k.text == " " : k.key == key;
    });
}

std::vector<PointerInput> Input::takePointerEvents() {
    std::vector<PointerInput> out;
    // The swap empties the queue, so events queued while these are handled wait for the next call.
    out.swap(m_pointerQueue);
    return out;
}

} // namespace rt
