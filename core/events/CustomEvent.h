#pragma once
// The base of every event record. Records are plain objects owned by their publisher.

class CustomEvent {
public:
    virtual ~CustomEvent() = default;
};
