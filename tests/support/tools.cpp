/*
 * Runs bash command lines in the test's folder and moves whole files between memory and disk.
 * RunTool writes the command to a script there, RunScript has it run, and the script leaves its
 * output and errors in files that RunTool reads and removes. The names of these files are fixed,
 * so a folder takes one command at a time.
 */
#include "support/tools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace mivo::test {
namespace {

constexpr int kCommandNotFound = 127;

// As Linux names it. Wine shows the root of Linux as drive Z.
std::string CurrentFolder() {
    char name[1024];
    std::string folder = getcwd(name, sizeof name) ? name : "";
    std::ranges::replace(folder, '\\', '/');
    // Under Wine, Z:\home\a comes out as /home/a.
    return folder.starts_with("Z:") ? folder.substr(2) : folder;
}

#ifdef _WIN32
// scripts/wine waits at the other end of these two pipes.
int RunScript(const std::string& script) {
    const char* pipes = std::getenv("MIVO_PIPES");
    if (!pipes) return kCommandNotFound;
    // Both streams stay open between calls. With ios::in the request pipe must already exist, as
    // it is not created.
    static std::ofstream request(pipes + std::string("/request"), std::ios::binary | std::ios::in);
    static std::ifstream reply(pipes + std::string("/reply"), std::ios::binary);
    // endl flushes, without which the read below would wait for the reply to a request still in
    // the buffer.
    request << script << std::endl;
    int status = 0;
    return request && reply >> status ? status : kCommandNotFound;
}
#else
int RunScript(const std::string& script) {
    const int result = std::system(("exec bash '" + script + "'").c_str());
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
}
#endif

std::string TakeText(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes(name);
    std::remove(name.c_str());
    return {bytes.begin(), bytes.end()};
}

}  // namespace

RunResult RunTool(const std::string& command) {
    const std::string folder = CurrentFolder();
    // The stream is closed at the end of this statement, so the script is complete before it runs.
    std::ofstream(".command", std::ios::binary) << "cd '" << folder << "' || exit\n"
                                                << "exec </dev/null >.output 2>.errors\n"
                                                << "set -o pipefail\n"
                                                << "PATH=/usr/bin:/bin\n"
                                                << "export LC_ALL=C MAGICK_THREAD_LIMIT=1\n"
                                                << command << '\n';
    // Braces evaluate from left to right, so the script has ended before its files are read.
    const RunResult result = {RunScript(folder + "/.command"), TakeText(".output"), TakeText(".errors")};
    std::remove(".command");
    // The text is searched too, since a later command can hide the 127, as in "none; true".
    if (result.status == kCommandNotFound || result.errors.find(": command not found") != std::string::npos) {
        ADD_FAILURE() << "A tool is missing for: " << command << '\n' << result.errors;
    }
    return result;
}

std::string MustRun(const std::string& command) {
    const RunResult result = RunTool(command);
    if (result.status != 0) ADD_FAILURE() << command << "\nended with " << result.status << '\n' << result.errors;
    return result.output;
}

std::vector<uint8_t> ReadFileBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(file ? static_cast<size_t>(file.tellg()) : 0);
    // A file that did not open fails here, while an empty one passes, as reading 0 bytes succeeds.
    if (!file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        ADD_FAILURE() << "Cannot read " << name;
    return bytes;
}

void WriteFileBytes(const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream file(name, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()).flush()) {
        ADD_FAILURE() << "Cannot write " << name;
    }
}

bool FileExists(const std::string& name) {
    return access(name.c_str(), F_OK) == 0;
}

}  // namespace mivo::test
