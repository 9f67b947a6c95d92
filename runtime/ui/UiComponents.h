#pragma once
// Registers every UI and input component type with the scene runtime (scene documents and template
// copies need them). Safe to call more than once.

namespace rt {

void registerUiComponents();

} // namespace rt
