// Files, and the Debian tools that read and write them. Each test starts in an empty folder of its own, so a plain
// relative name means the same file to the test, the library and a tool. The folder, under build/<preset>/tmp/,
// is kept when the test fails or MIVO_KEEP is set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mivo::test {

struct RunResult {
    int status = 0;
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error
};

// Runs a bash command line on Linux, also from under Wine. A pipeline fails if any of its commands does.
// A missing tool fails the test.
RunResult RunTool(const std::string& command);

// The same, but any status other than 0 fails the test. Returns the standard output.
std::string MustRun(const std::string& command);

// Failing to read or write fails the test.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, std::span<const uint8_t> bytes);

bool FileExists(const std::string& name);

// The full name of a file in the project ("tests/..."), or in the build folder, where programs and DLLs lie.
std::string SourcePath(const std::string& relative);
std::string BuildPath(const std::string& relative);

}  // namespace mivo::test
