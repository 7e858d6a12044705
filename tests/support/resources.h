// Watching and rationing global memory, handles, views and GDI objects, on both builds. What the test itself takes
// through the Windows calls counts like what the library takes; malloc and new do not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mivo::test {

// Fails the test if something made during its life outlives it. Every test runs inside one.
class LeakCheck {
public:
    LeakCheck();
    LeakCheck(const LeakCheck&) = delete;
    ~LeakCheck();

    // A line for each thing that has been made and not yet given back.
    std::string Outstanding() const;

private:
    uint64_t start_;
};

// Excuses all that is outstanding now: for what rightly lives on, such as a cache.
void ForgiveLeaks();

// Makes the nth allocation from now fail, counting from 1: GlobalAlloc, GlobalReAlloc, CreateFileMapping,
// MapViewOfFile and CreatePalette.
class FailingAllocation {
public:
    explicit FailingAllocation(int n);
    FailingAllocation(const FailingAllocation&) = delete;
    ~FailingAllocation();

    bool Fired() const;
};

// Makes every allocation of more than `bytes` fail.
class AllocationCeiling {
public:
    explicit AllocationCeiling(size_t bytes);
    AllocationCeiling(const AllocationCeiling&) = delete;
    ~AllocationCeiling();

private:
    size_t previous_;
};

// The most global memory and mappings held at once, beyond what was held at the start. One at a time.
class PeakMemory {
public:
    PeakMemory();

    size_t Bytes() const;

private:
    size_t start_;
};

// Whether this is the second run, as Win32s, that tests with "Storage" in their full name get.
bool OnWin32s();

}  // namespace mivo::test
