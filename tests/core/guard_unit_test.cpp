#include <gtest/gtest.h>

#include "core/status.h"

namespace mivo {
namespace {

struct Record {
    int fields[5];
};

volatile bool failing = true;

[[gnu::noinline]] Record Throwing() {
    Require(!failing, ErrRead);
    return {};
}

// Holds the compiler to it: see -fno-tree-dse in cmake/compiler.cmake.
TEST(Guard, ARecordKeepsItsValueWhenTheCallAssignedToItThrows) {
    Record record = {{123456789}};
    EXPECT_EQ(Guard([&] { record = Throwing(); }), ErrRead);
    const int first = record.fields[0];
    EXPECT_EQ(first, 123456789);
}

}  // namespace
}  // namespace mivo
