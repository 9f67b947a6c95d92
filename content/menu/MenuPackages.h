#pragma once
// Lists of packages as the book menu's controls gather them.

#include <string>
#include <vector>

#include "core/records/DLC.h"

namespace rt {
class Node;
}

/// The package's file name on disk and its storage key ("L1.zip"), from its configured address.
std::string packageFileName(const DLC& dlc);

/// The packages of every lesson button under `panel`, child by child, hidden ones included.
std::vector<DLC> lessonPackagesUnder(const rt::Node* panel);

/// Where packages join a list.
enum class ListEnd { Front, Back };
/// Puts `packages` into `list` at `end`, in their order; one already in the list (same file) moves there.
void addPackages(std::vector<DLC>& list, const std::vector<DLC>& packages, ListEnd end);
