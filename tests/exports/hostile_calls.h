// Calls every export with arguments drawn, by their types, from sensible and from hostile values: NULL, records that
// are zeroed, unallocated or freed, and extreme integers. The test is that the program lives.
#pragma once

#include "mivo.h"

namespace mivo::test {

// Returns how many exports this build has. `device` is offered wherever a device context is taken.
int MakeHostileCalls(int callsPerExport, HDC device);

}  // namespace mivo::test
