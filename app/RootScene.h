#pragma once
// The root scene: the long-lived managers, built from the book's configuration. It is loaded first
// and never unloaded; content scenes come and go beside it.

#include <memory>
#include <string>

#include "runtime/scene/Node.h"
#include "runtime/scene/Runtime.h"
#include "settings/config/BookConfig.h"

/// Registers every component type the application's scene documents may name.
void registerAllComponents();

/// Applies the book's network settings (probe address, server placeholder) and builds the managers every
/// run of the book needs, configured and not yet alive: MainSettings (data folder, any reset),
/// SaveLoadManager and DBConnectionManager, in that order. Add the node to the root scene whole.
std::unique_ptr<rt::Node> makeBookManagers(const BookConfig& config, const std::string& dataDirOverride);

/// Builds the managers (settings, bookkeeping, server address, screen switching, popups, boot) and adds
/// them to the runtime's root scene, where they come to life at once.
void buildRootScene(rt::Runtime& runtime, const BookConfig& config, const std::string& dataDirOverride);
