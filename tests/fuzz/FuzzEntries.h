#pragma once
// The readers of outside input, each as one call on arbitrary bytes. The libFuzzer targets call them,
// and the normal suite replays the seed corpora (and every crash found since) through the same calls.
// A call returns normally whatever the bytes are: refusing them is fine, crashing is the fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

/// A package file: the checked opening and the whole unpack into a scratch folder.
void zipReader(Bytes bytes);
/// A bundle file: opening, then every scene and object its manifest names.
void bundleReader(Bytes bytes);
/// A scene document's text.
void sceneDocument(Bytes bytes);
/// The book configuration file (--book).
void bookConfiguration(Bytes bytes);
/// A stored record's text, loaded into the records the application stores.
void storedRecord(Bytes bytes);

/// A navigation mesh entry, and the same bytes as the mesh data inside a well-formed envelope (so the
/// checks behind the checksum are reached too); each loaded mesh answers a few queries.
void navMesh(Bytes bytes);

/// The entry for a corpus folder's name ("zip", "bundle", "scene", "book", "record", "navmesh"); null if
/// none.
using Entry = void (*)(Bytes);
Entry entryNamed(std::string_view name);

} // namespace fuzz
