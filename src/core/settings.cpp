/*
 * Lets callers change the process-wide settings; a rejected dither method or option record leaves
 * the earlier values in force.
 */
#include "core/settings.h"

#include <utility>

#include "core/status.h"

using namespace mivo;

int MV_API MV_VersionInfo(VersionRecord* version) {
    return Guard([&] { Required(version) = {"MIVO52N", 1, 5, 2, "Mar 10 1997", "17:02:54"}; });
}

// Returns the callback it replaces, so that the caller can put it back. A Progress that already
// exists keeps the one it copied when it was made.
StatusCallback MV_API MV_SetStatusCallBack(StatusCallback callback) {
    return std::exchange(settings.statusCallback, callback);
}

int MV_API MV_SetCallbackLine(int lines) {
    if (lines < 1) return ErrBadParameter;
    return lines;
}

int MV_API MV_DefaultDithering(int method) {
    if (method < DitherNearestColor || method > DitherOrdered) return ErrBadParameter;
    settings.defaultDitherMethod = method;
    return StatusOk;
}

int MV_API MV_SetTIFFOption(const TiffOptionsRecord* options) {
    // Page 0 is accepted, and WantedPage reads it as page 1.
    if (!options || options->OptXResolution < 0 || options->OptYResolution < 0 || options->OptPage < 0) {
        return ErrBadParameter;
    }
    settings.options = *options;
    return StatusOk;
}

void MV_API MV_SetTIFFXYResolution(int x, int y) {
    settings.options.OptXResolution = x;
    settings.options.OptYResolution = y;
}
