// The one thing about the JPEG codec that is process-wide: callers know it to do one job at a time.
#pragma once

#include "core/scope.h"
#include "core/status.h"

namespace mivo::jpeg {

// ErrJpegBusy while another lives.
class CodecLock : Pinned {
public:
    CodecLock() { Require(!std::exchange(held_, true), ErrJpegBusy); }
    ~CodecLock() { held_ = false; }

private:
    static inline bool held_ = false;
};

}  // namespace mivo::jpeg
