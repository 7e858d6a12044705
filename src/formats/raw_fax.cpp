// Headerless fax: nothing but CCITT codes, which the caller's callback has to describe.
#include "formats/fax_page.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr FormatIds kIds = {FmtRawFaxG3, FmtRawFaxG3_2D, FmtRawFaxG4};

constinit LoadInfoCallback loadInfoCallback = nullptr;

LoadInfoRecord AskCaller(ByteReader& in) {
    Require(loadInfoCallback != nullptr, ErrBadFormat);
    LoadInfoRecord page = {};
    Check(loadInfoCallback(in.Input().LendHandle(), &page));
    // Only the low byte of the callback's answer counts, so whatever stands above it cannot upset
    // the range check in Probe.
    page.LiFormat = static_cast<uint8_t>(page.LiFormat);
    return page;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    // Without a callback the answer is no, whereas AskCaller would fail.
    if (!loadInfoCallback) return false;
    const LoadInfoRecord page = AskCaller(in);
    DescribeFaxPage(info, page);
    return page.LiFormat >= FmtRawFaxG3 && page.LiFormat <= FmtRawFaxG4;
}

void Read(ByteReader& in, Loader& out) {
    // The callback is asked afresh here, so a file that is probed and then read calls it twice.
    const LoadInfoRecord page = AskCaller(in);
    Require(page.LiBits == 1, ErrBadParameter);
    in.Seek(page.LiDataOffset);
    ReadFaxPage(in, page, out);
}

void Write(SaveJob& job) {
    job.RequireDepth({1});
    SaveRows rows(job);
    WriteFaxPage(rows, {CodingOf(job.Request().format), job.Width()}, job.Create());
}

}  // namespace

const Format kRawFax = {.probe = Probe, .reads = kIds, .read = Read, .writes = kIds, .write = Write};

}  // namespace mivo

using namespace mivo;

LoadInfoCallback MV_API MV_SetLoadInfoCallback(LoadInfoCallback callback) {
    // Returns the callback that was set before, so a caller can put it back. After a null, Probe
    // declines and Read fails with ErrBadFormat.
    return std::exchange(loadInfoCallback, callback);
}
