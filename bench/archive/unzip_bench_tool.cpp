// Command-line driver for compare.sh: unpacks ARCHIVE into DEST with the application's limits, with
// THREADS worker threads (default as in the application) and with or without the final flush to disk.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/archive/Unzip.h"
#include "runtime/base/Log.h"

int main(int argc, char** argv) {
    if (argc < 3 || (argc > 4 && std::strcmp(argv[4], "sync") != 0 && std::strcmp(argv[4], "nosync") != 0)) {
        std::fprintf(stderr, "usage: %s ARCHIVE DEST [THREADS [sync|nosync]]\n", argv[0]);
        return 2;
    }
    rt::setLogToStderr(false);
    rt::archive::UnpackLimits limits;
    if (argc > 3) limits.maxThreads = std::atoi(argv[3]);
    if (argc > 4) limits.syncToDisk = std::strcmp(argv[4], "sync") == 0;
    auto stats = rt::archive::unpackZip(argv[1], argv[2], limits);
    if (!stats) {
        std::fprintf(stderr, "%s\n", stats.error().c_str());
        return 1;
    }
    return 0;
}
