#pragma once
// The command line of the tetradio executable.

#include <string>
#include <vector>

#include "runtime/base/Result.h"

struct CommandLine {
    std::string bookFile; // empty: the sample book's packaged configuration
    std::string dataDir;  // overrides the configuration's DEFAULT_PATH
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool headless = false;
    std::string scenario;
    std::string outDir;
    bool version = false;
    bool help = false;

    // `tetradio sync ...`: provisioning without a window.
    bool sync = false;
    bool syncAll = false;
    int syncGroup = 0;
    std::vector<std::string> syncLessons;
    bool syncDelete = false;
    bool syncUpdate = false;
};

rt::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);
/// The ways to start the program, for a refused command line; usageText adds what each option does.
std::string usageLines();
std::string usageText();
