#pragma once
// Packages that ship inside the application: a package counts as installed exactly when its folder
// exists in the packaged-content folder.

#include <vector>

#include "core/records/DLC.h"

/// Marks each package from the packaged-content folder (DEFAULT_PATH): installed and stored when
/// DEFAULT_PATH/<package file name without extension> exists, otherwise not installed and its record
/// dropped. Logs the folder looked at.
void markFromPackagedContent(std::vector<DLC>& packages);
