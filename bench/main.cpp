/*
 * Races our code against a peer library, workload by workload, and prints a Markdown table with
 * one row for each race, then the collected notes. Workloads enter a shared list from their
 * constructors, during static initialisation, and main walks that list, passing over names that
 * don't hold its optional argument. Each chosen workload gets a fresh Race, whose Run lets the two
 * sides alternate and keeps their median costs for the row. A failed Require ends the whole
 * program, so a race that fails a check prints no row.
 */
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <opencv2/core/utility.hpp>
#include <string>
#include <string_view>

#include "bench.h"

namespace mivo::bench {
namespace {

constexpr size_t kFewestRounds = 5;
constexpr size_t kMostRounds = 31;
constexpr double kEnoughMilliseconds = 2000;

// A static inside the function, because workloads in other source files register before main and
// in no fixed order between files: the first caller builds the list, whichever file it is in.
std::vector<const Workload*>& Workloads() {
    static std::vector<const Workload*> workloads;
    return workloads;
}

std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

// Whether the name holds the filter, in capitals or not: "gif" finds "load a GIF".
bool Contains(std::string_view name, std::string_view filter) {
    // The parameters are unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold.
    const auto same = [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); };
    return filter.empty() || !std::ranges::search(name, filter, same).empty();
}

// CPU time, which other work on the machine disturbs less than the clock on the wall.
double Now() {
    timespec time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

// StartPeak lowers the peak to what is held now, so the result is the extra memory at the worst
// moment: 10 MB held before and a peak of 14 MB cost 4 MB.
Race::Cost Measure(const std::function<void()>& work) {
    const int64_t held = StartPeak();
    const double start = Now();
    work();
    const double milliseconds = Now() - start;
    return {milliseconds, PeakBytes() - held};
}

// Needs at least one value. Of an even count it takes the upper middle one: six values give the
// fourth smallest.
template <typename Value>
Value Median(std::vector<Value> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Time and memory are ranked separately, so the two medians may come from different rounds.
Race::Cost Median(const std::vector<Race::Cost>& costs) {
    std::vector<double> times;
    std::vector<int64_t> bytes;
    for (const Race::Cost& cost : costs) {
        times.push_back(cost.milliseconds);
        bytes.push_back(cost.bytes);
    }
    return {Median(times), Median(bytes)};
}

double Megabytes(int64_t bytes) {
    return bytes / double(1 << 20);
}

// Freed blocks stay with malloc, so that neither side is timed on page faults that the other's frees have caused.
void KeepFreedMemory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
}

std::string Kilobytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bytes / 1024.0);
    return text;
}

void PrintRow(const Workload& workload) {
    Race race;
    workload.run(race);
    const double ratio = race.OurMilliseconds() / race.PeerMilliseconds();
    const std::string peer = race.PeerName().empty() ? workload.peer : race.PeerName();
    const auto& written = race.Written();
    const std::string ours = written ? Kilobytes(written->first) : "-";
    const std::string theirs = written ? Kilobytes(written->second) : "-";
    std::printf("| %s | %.2f | %s | %.2f | %.2f | %.2f | %.1f | %.1f | %s | %s |\n", workload.name,
                race.OurMilliseconds(), peer.c_str(), race.PeerMilliseconds(), ratio, workload.limit,
                Megabytes(race.OurPeakBytes()), Megabytes(race.PeerPeakBytes()), ours.c_str(), theirs.c_str());
    std::fflush(stdout);
}

}  // namespace

void Race::Run(const Sides& sides) {
    std::vector<Cost> ours;
    std::vector<Cost> peer;
    const double start = Now();
    // Five rounds are run however long they take; after that, the time spent, preparation
    // included, decides. Rounds of 300 ms stop after the seventh, at 2100 ms, and very short ones
    // at 31.
    while (ours.size() < kFewestRounds || (ours.size() < kMostRounds && Now() - start < kEnoughMilliseconds)) {
        sides.prepare();
        // They take turns at going first, with the caches as `prepare` left them.
        const bool oursFirst = ours.size() % 2 == 0;
        if (oursFirst) ours.push_back(Measure(sides.ours));
        peer.push_back(Measure(sides.peer));
        if (!oursFirst) ours.push_back(Measure(sides.ours));
    }
    ours_ = Median(ours);
    peer_ = Median(peer);
}

Workload::Workload(const char* workloadName, const char* peerName, double highestRatio, void (*function)(Race&))
    : name(workloadName), peer(peerName), limit(highestRatio), run(function) {
    // Only the address is kept, so a workload must live until main has finished its loop, as a
    // namespace-scope constant does.
    Workloads().push_back(this);
}

void Note(std::string line) {
    Notes().push_back(std::move(line));
}

void Require(bool condition, std::source_location where) {
    if (condition) return;
    std::fprintf(stderr, "%s:%u: a call failed or an output is wrong\n", where.file_name(), where.line());
    std::exit(EXIT_FAILURE);
}

}  // namespace mivo::bench

int main(int argc, char** argv) {
    using namespace mivo::bench;
    const std::string_view filter = argc > 1 ? argv[1] : "";
    KeepFreedMemory();
    // Now counts the CPU time of the calling thread alone, so work that OpenCV gave to other
    // threads would be missing from its figure.
    cv::setNumThreads(0);
    std::puts(
        "| workload | ms | peer | peer ms | ratio | limit | MB | peer MB | KB out | peer KB out |\n"
        "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|");
    for (const Workload* workload : Workloads()) {
        if (Contains(workload->name, filter)) PrintRow(*workload);
    }
    if (!Notes().empty()) std::puts("");
    for (const std::string& note : Notes()) std::puts(note.c_str());
    return EXIT_SUCCESS;
}
