/*
 * Gives tests throwaway folders, points the XDG variables into one of them, and reads and writes
 * whole files as raw bytes.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tetradio-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    m_path = made;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

IsolatedHome::IsolatedHome() {
    setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_dir.path() / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (m_dir.path() / "state").c_str(), 1);
}

IsolatedHome::~IsolatedHome() {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    // Creates missing parents, so tests can name nested paths directly.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace test
