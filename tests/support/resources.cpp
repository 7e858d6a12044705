#include "support/resources.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <utility>

#include "support/ledger.h"

namespace mivo::test {
namespace {

struct Entry {
    uint64_t serial;
    size_t bytes;
};

// A multimap, because on the host all views of a mapping have one address.
using Entries = std::multimap<std::pair<Resource, const void*>, Entry>;

// Never destroyed: static objects give things back after main has ended.
Entries& Held() {
    static auto* entries = new Entries;
    return *entries;
}

int leakChecks = 0;  // While there is none, nothing is recorded: the benchmark pays nothing and LSan sees leaks.
uint64_t nextSerial = 0;
uint64_t forgivenBefore = 0;
size_t heldBytes = 0;
size_t peakBytes = 0;
size_t ceiling = INT32_MAX;
int allocationsUntilFailure = 0;
bool failureFired = false;

const char* NameOf(Resource kind) {
    constexpr const char* kNames[] = {"global memory", "file or mapping", "view", "GDI object", "device context"};
    return kNames[static_cast<int>(kind)];
}

void Record(Resource kind, const void* handle, Entry entry) {
    Held().insert({{kind, handle}, entry});
    heldBytes += entry.bytes;
    peakBytes = std::max(peakBytes, heldBytes);
}

// Takes the newest: an older entry may be a forgiven one whose handle has been given out again.
Entries::node_type Remove(Resource kind, const void* handle) {
    const auto [first, end] = Held().equal_range({kind, handle});
    if (first == end) return {};
    Entries::node_type node = Held().extract(std::prev(end));
    heldBytes -= node.mapped().bytes;
    return node;
}

}  // namespace

bool ledger::MayAllocate(size_t bytes) {
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) {
        failureFired = true;
        return false;
    }
    return bytes <= ceiling;
}

void ledger::Made(Resource kind, const void* handle, size_t bytes) {
    if (leakChecks > 0 && handle) Record(kind, handle, {nextSerial++, bytes});
}

void ledger::Resized(const void* oldBlock, const void* newBlock, size_t bytes) {
    if (const auto old = Remove(Resource::GlobalMemory, oldBlock)) {
        Record(Resource::GlobalMemory, newBlock, {old.mapped().serial, bytes});
    }
}

void ledger::Gone(Resource kind, const void* handle) {
    Remove(kind, handle);
}

LeakCheck::LeakCheck() : start_(nextSerial) {
    ++leakChecks;
}

LeakCheck::~LeakCheck() {
    --leakChecks;
    const std::string leaks = Outstanding();
    if (leaks.empty()) return;
    ADD_FAILURE() << "Left behind:\n" << leaks;
    ForgiveLeaks();  // Once is enough.
}

std::string LeakCheck::Outstanding() const {
    std::string lines;
    for (const auto& [key, entry] : Held()) {
        if (entry.serial < std::max(start_, forgivenBefore)) continue;
        lines += NameOf(key.first);
        lines += entry.bytes > 0 ? " of " + std::to_string(entry.bytes) + " bytes\n" : "\n";
    }
    return lines;
}

void ForgiveLeaks() {
    forgivenBefore = nextSerial;
}

FailingAllocation::FailingAllocation(int n) {
    allocationsUntilFailure = n;
    failureFired = false;
}

FailingAllocation::~FailingAllocation() {
    allocationsUntilFailure = 0;
}

bool FailingAllocation::Fired() const {
    return failureFired;
}

AllocationCeiling::AllocationCeiling(size_t bytes) : previous_(std::exchange(ceiling, bytes)) {}

AllocationCeiling::~AllocationCeiling() {
    ceiling = previous_;
}

PeakMemory::PeakMemory() : start_(heldBytes) {
    peakBytes = heldBytes;
}

size_t PeakMemory::Bytes() const {
    return peakBytes - start_;
}

bool OnWin32s() {
    OSVERSIONINFOA version = {sizeof version};
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32s;
}

}  // namespace mivo::test
