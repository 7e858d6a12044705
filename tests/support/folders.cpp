// Alone in its file because it differs between checkouts, which share all their other objects through ccache.
#include "support/tools.h"

namespace mivo::test {

std::string SourcePath(const std::string& relative) {
    return MIVO_SOURCE_DIR "/" + relative;
}

std::string BuildPath(const std::string& relative) {
    return MIVO_BINARY_DIR "/" + relative;
}

}  // namespace mivo::test
