// bookpack BOOK_DIR OUT_DIR: packs a book's sources into packages, packaged content, a server folder
// and the configuration. See Packer.h for what goes where.

#include <iostream>
#include <string>
#include <unistd.h>

#include "runtime/base/Log.h"
#include "tools/bookpack/Icons.h"
#include "tools/bookpack/Packer.h"

namespace {
const char* kUsage =
    "usage: bookpack [--espeak PROGRAM|none] BOOK_DIR OUT_DIR\n"
    "       bookpack --icons THEME_DIR NAME\n"
    "  Reads the book in BOOK_DIR and writes OUT_DIR/packages, OUT_DIR/embedded,\n"
    "  OUT_DIR/server and OUT_DIR/book.json. Source errors are printed as FILE:LINE: message.\n"
    "  --icons draws the application's icon as THEME_DIR/<N>x<N>/apps/NAME.png.\n";
}

int main(int argc, char** argv) {
    bookpack::PackOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--icons" && i + 2 < argc) {
            auto written = bookpack::writeAppIcons(argv[i + 1], argv[i + 2]);
            if (!written) std::cerr << "bookpack: " << written.error() << "\n";
            return written ? 0 : 1;
        } else if (a == "--espeak" && i + 1 < argc) {
            options.espeak = argv[++i];
        } else if (a.starts_with("-")) {
            std::cerr << "bookpack: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    options.bookDir = positional[0];
    options.outDir = positional[1];
    options.progressLine = isatty(STDERR_FILENO) != 0;
    // The runtime's own log lines would break the progress line; its errors still reach the file.
    rt::setLogToStderr(false);
    return bookpack::pack(options, std::cerr);
}
