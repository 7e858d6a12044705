/*
 * Holds the one throw that Require and Check lead to.
 */
#include "core/status.h"

namespace mivo {

void Fail(int status) {
    throw Failure{status};
}

}  // namespace mivo
