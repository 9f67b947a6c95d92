#pragma once
// Keys the application and the text fields react to, by name for scenario files ("Escape", "Left").

#include <string_view>

namespace rt {

enum class Key {
    Unknown,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Enter,
    Tab,
    Home,
    End,
    PageUp,
    PageDown,
    Space,
    Shift,
    Control,
    Alt,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Count
};

/// "Escape", "Backspace", "Enter" (also "Return"), "A" ... case-insensitive; Unknown for anything else.
Key keyFromName(std::string_view name);
std::string_view keyName(Key key);

} // namespace rt
