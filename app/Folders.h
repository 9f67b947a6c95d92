#pragma once
// Where a book's preferences live: one store per book, and one more for each data folder given on the
// command line, so two data folders are two learners whose progress never mixes.

#include <filesystem>
#include <string>

/// The folder name a book's data and preferences live under: its title, lower case, letters and digits.
std::string bookFolder(const std::string& title);

/// The preference file of a book (`configRoot`/`book`/preferences.sqlite), or, for a data folder given on
/// the command line, one of its own beside it, named after that folder and keyed by its full path (never
/// inside it, so wiping the data folder never takes the progress with it).
std::filesystem::path preferencesFile(const std::filesystem::path& configRoot, const std::string& book,
                                      const std::string& dataDir);
