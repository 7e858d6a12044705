// fuzz_seeds               lists the fuzz targets
// fuzz_seeds NAME FOLDER   writes the samples of a format into the folder
#include <filesystem>
#include <iostream>
#include <set>

#include "support/format_cases.h"
#include "support/tools.h"

using namespace mivo::test;
namespace fs = std::filesystem;

static void ListTargets() {
    std::set<std::string> targets;
    for (const FormatCase& format : FormatCases()) targets.insert(format.name);
    for (const auto& source : fs::directory_iterator(SourcePath("tests/fuzz"))) {
        const std::string name = source.path().filename();
        if (name.ends_with("_fuzzer.cpp") && name != "load_fuzzer.cpp") {
            targets.insert(name.substr(0, name.rfind('_')));
        }
    }
    for (const std::string& target : targets) std::cout << target << '\n';
}

static bool WriteSeeds(const std::string& name, const char* folder) {
    fs::current_path(folder);
    for (const FormatCase& format : FormatCases()) {
        if (format.name != name) continue;
        int number = 0;
        for (const File& file : SampleFiles(format)) WriteFileBytes("seed-" + std::to_string(number++), file);
        fs::remove("in.ppm");
        return true;
    }
    return false;
}

int main(int argc, char** argv) {
    if (argc == 3) return WriteSeeds(argv[1], argv[2]) ? 0 : 1;
    ListTargets();
    return 0;
}
