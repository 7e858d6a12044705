// Standing in for a Windows function, where Wine has no device that gives the answer a test needs.
#pragma once

#include <windows.h>

namespace mivo::test {

// While it lives, the DLL's calls of a function that it imports go to `standIn`. The test's own calls do not.
class ReplacedImport {
public:
    ReplacedImport(const char* name, void* standIn);
    ReplacedImport(const ReplacedImport&) = delete;
    ~ReplacedImport();

private:
    DWORD* slot_;
    DWORD before_;
};

}  // namespace mivo::test
