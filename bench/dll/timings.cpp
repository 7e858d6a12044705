// Times work through the library's exports, as a caller does: loads from memory into a new bitmap, and processing on
// a bitmap that the caller holds accessed or leaves released. Only the public header is used, so that this one source
// builds as a Windows program that calls the DLL and as a Linux program linked with the library.
//
// Reads its inputs from the working folder. Prints one line per row whose name holds the argument, if one is given:
// the name, a tab, and the median time of a call in milliseconds.
#include <mivo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kFewestCalls = 7;
constexpr size_t kMostCalls = 31;
constexpr double kEnoughMilliseconds = 1500;

const char* filter = "";

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(EXIT_FAILURE);
}

std::vector<unsigned char> ReadFile(const char* name) {
    std::ifstream file(name, std::ios::binary);
    std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(file), {});
    Require(!bytes.empty(), name);
    return bytes;
}

double Milliseconds(std::chrono::steady_clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

struct Calls {
    std::function<void()> work;
    std::function<void()> prepare = [] {};  // untimed, before each call
    std::function<void()> finish = [] {};   // untimed, after each call: undoes what it made
};

// Prints the median time of repeated calls, if the row is wanted.
void Row(const char* name, const Calls& calls) {
    if (!std::strstr(name, filter)) return;
    std::vector<double> times;
    const auto start = std::chrono::steady_clock::now();
    while (times.size() < kFewestCalls || (times.size() < kMostCalls && Milliseconds(std::chrono::steady_clock::now() -
                                                                                     start) < kEnoughMilliseconds)) {
        calls.prepare();
        const auto before = std::chrono::steady_clock::now();
        calls.work();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - before));
        calls.finish();
    }
    std::ranges::sort(times);
    std::printf("%s\t%.2f\n", name, times[times.size() / 2]);
    std::fflush(stdout);
}

void LoadRow(const char* name, const char* fileName, unsigned flags = LoadFlagAllocate | LoadFlagStore) {
    const std::vector<unsigned char> file = ReadFile(fileName);
    BitmapRecord bitmap{};
    Row(name, {.work =
                   [&] {
                       Require(MV_LoadMemory(file.data(), &bitmap, 0, OrderUnspecified, flags, nullptr, nullptr,
                                             static_cast<unsigned>(file.size())) == StatusOk,
                               fileName);
                   },
               .finish = [&] { MV_FreeBitmap(&bitmap); }});
}

// The work on the photograph, first released around each call, then held accessed throughout.
void RowsBothWays(const char* released, const char* accessed, BitmapRecord& photo, const std::function<void()>& work) {
    Row(released, {.work = work});
    MV_AccessBitmap(&photo);
    Require(photo.Flags & BmpFlagAccessed, "MV_AccessBitmap");
    Row(accessed, {.work = work});
    MV_ReleaseBitmap(&photo);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) filter = argv[1];
    LoadRow("load baseline JPEG, nothing stored", "baseline.jpg", 0);
    LoadRow("load baseline JPEG into a new bitmap", "baseline.jpg");
    LoadRow("load progressive JPEG into a new bitmap", "progressive.jpg");
    LoadRow("load LZW TIFF into a new bitmap", "lzw.tif");
    LoadRow("load PNG into a new bitmap", "photo.png");

    const std::vector<unsigned char> file = ReadFile("baseline.jpg");
    BitmapRecord photo{};
    Require(MV_LoadBitmapMemory(file.data(), &photo, 24, OrderBgr, static_cast<unsigned>(file.size())) == StatusOk,
            "MV_LoadBitmapMemory");
    BitmapRecord fresh{};
    const auto create = [&] {
        Require(MV_CreateBitmap(&fresh, AllocTypeDefault, photo.Width, photo.Height, 24, OrderBgr, nullptr,
                                ViewBottomUp) == StatusOk,
                "MV_CreateBitmap");
    };
    const auto free = [&] { MV_FreeBitmap(&fresh); };
    Row("create a bitmap of the same size", {.work = create, .finish = free});
    Row("fill a new bitmap", {.work = [&] { Require(MV_FillBitmap(&fresh, RGB(40, 80, 120)) == StatusOk, "fill"); },
                              .prepare = create,
                              .finish = free});
    Row("access and release, touching nothing", {.work = [&] {
            MV_AccessBitmap(&photo);
            MV_ReleaseBitmap(&photo);
        }});
    RowsBothWays("sharpen, released", "sharpen, held accessed", photo,
                 [&] { Require(MV_SharpenBitmap(&photo, 500) == StatusOk, "MV_SharpenBitmap"); });
    RowsBothWays("fill, released", "fill, held accessed", photo,
                 [&] { Require(MV_FillBitmap(&photo, RGB(40, 80, 120)) == StatusOk, "MV_FillBitmap"); });
    MV_FreeBitmap(&photo);
    return EXIT_SUCCESS;
}
