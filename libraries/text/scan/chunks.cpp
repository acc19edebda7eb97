#include "scan/chunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "cpu/processors.h"
#include "fileio/aligned_block.h"

#ifndef _WIN32
#include <pthread.h>
#endif

namespace kanji::scan {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

struct chunk {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // Where the next read starts, once the scanner is set up: the first
    // chunk's first block is read before the threads start, and the rest
    // of it on whichever takes it.
    std::uint64_t at = 0;
    bool started = false;
    // The first chunk scans into the caller's scanner, which is the merge's
    // starting state; the others get their own once they start.
    scanner* sc = nullptr;
    std::unique_ptr<scanner> own;
    std::string reason;
    std::atomic<bool> finished{false};
};

struct run {
    run(std::vector<chunk>& all, const range_reader& reader, std::size_t block_size, block_kernel k)
        : chunks(all), read(reader), block(block_size), kernel(k)
    {
    }

    std::vector<chunk>& chunks;
    const range_reader& read;
    std::size_t block;
    block_kernel kernel;
    // The next chunk that no thread has taken yet.
    std::atomic<std::size_t> next{0};
    // The first chunk at whose current offset the list is known to be
    // complete: the chunks after it need not be read.
    std::atomic<std::size_t> complete_in{none};

    // With the probe (scan_chunks_probed): the second chunk's bytes a
    // nanosecond on the caller's thread alone; how many of the threads may
    // go on taking chunks; and the first two threads' first chunks, scanned
    // at the same time, which decide it.
    bool probing = false;
    const pair_choice* both_go_on = nullptr;
    double alone = 0;
    std::atomic<int> allowed{64};
    std::mutex firsts_lock;
    int firsts = 0;
    double first_bytes = 0;
    double first_ns = 0;
};

// Notes the bytes and time of a thread's first chunk; the second thread's
// settles how many threads go on: one, unless two at once scanned more
// bytes a nanosecond than one alone.
void note_first_chunk(run& r, std::uint64_t bytes, std::chrono::nanoseconds took)
{
    const std::lock_guard<std::mutex> hold(r.firsts_lock);
    r.first_bytes += static_cast<double>(bytes);
    r.first_ns = std::max(r.first_ns, static_cast<double>(took.count()));
    if (++r.firsts == 2 && !(*r.both_go_on)(r.alone, r.first_bytes / std::max(r.first_ns, 1.0)))
        r.allowed.store(1);
}

void note_complete(run& r, std::size_t k)
{
    std::size_t seen = r.complete_in.load();
    while (k < seen && !r.complete_in.compare_exchange_weak(seen, k)) {
    }
}

// Whether chunk k's records so far, with those of the finished chunks
// before it, hold every position: each code met as often as it stands in
// the table (暦 twice), counting each chunk's own first occurrences. Flags
// are only ever set, so a code once held stays held: covered counts the
// positions already known to be, and the next call goes on from there.
bool complete_with_earlier(const std::vector<chunk>& chunks, std::size_t k, int& covered)
{
    for (; covered < kanji::table::kanji_count; ++covered) {
        const int head = covered + 1;
        if (!kanji::table::first_of_its_code(head))
            continue;
        int needed = 0;
        int met = 0;
        for (int q = head; q != 0; q = kanji::table::same_code_after(q)) {
            ++needed;
            for (std::size_t j = 0; j <= k; ++j) {
                // A chunk that was never scanned holds nothing yet.
                if (chunks[j].sc != nullptr)
                    met += chunks[j].sc->seen[static_cast<std::size_t>(q - 1)] ? 1 : 0;
            }
        }
        if (met < needed)
            return false;
    }
    return true;
}

// The codes that a finished chunk before k recorded to their last position
// are dead for chunk k: its scanner's live flags lose them.
void pass_over_recorded(const std::vector<chunk>& chunks, std::size_t k, scanner& sc)
{
    for (std::size_t j = 0; j < k; ++j) {
        const chunk& e = chunks[j];
        if (!e.finished.load() || e.sc == nullptr)
            continue;
        for (std::size_t i = 0; i < live_bytes; ++i)
            sc.live[i] &= e.sc->live[i];
    }
}

// Sets chunk k's scanner up for its first pair.
void start_chunk(run& r, std::size_t k)
{
    chunk& c = r.chunks[k];
    if (c.sc == nullptr) {
        c.own = std::make_unique<scanner>();
        c.sc = c.own.get();
    }
    scan_start(*c.sc, c.begin);
    pass_over_recorded(r.chunks, k, *c.sc);
    c.at = c.begin;
    c.started = true;
}

// Reads and scans chunk k from where it stands to its end, or until the
// list is known to be complete.
void scan_one_chunk(run& r, std::size_t k, unsigned char* buffer)
{
    chunk& c = r.chunks[k];
    if (c.finished.load())
        return;
    if (k > r.complete_in.load()) {
        // Nothing here can change the list: not even its state is needed.
        c.finished.store(true);
        return;
    }
    if (!c.started)
        start_chunk(r, k);
    scanner& sc = *c.sc;
    bool earlier_finished = k == 0;
    int covered = 0;
    while (c.at < c.end) {
        if (k > r.complete_in.load())
            break;
        std::size_t got = 0;
        c.reason = r.read(c.at, buffer,
                          static_cast<std::size_t>(std::min<std::uint64_t>(r.block, c.end - c.at)), got);
        if (!c.reason.empty() || got == 0)
            break;
        r.kernel(sc, buffer, got);
        c.at += got;
        if (sc.complete()) {
            note_complete(r, k);
            break;
        }
        if (!earlier_finished) {
            earlier_finished =
                std::all_of(r.chunks.begin(), r.chunks.begin() + static_cast<std::ptrdiff_t>(k),
                            [](const chunk& e) { return e.finished.load(); });
        }
        // A chunk before this one that found the list complete earlier may
        // have let later ones finish unscanned: asked again after their
        // finished flags, so that only scanned chunks are counted.
        if (k > r.complete_in.load())
            break;
        if (k > 0 && earlier_finished && complete_with_earlier(r.chunks, k, covered)) {
            note_complete(r, k);
            break;
        }
    }
    c.finished.store(true);
}

// The first chunk's first block, short, read on the caller's thread before
// any other starts: a list complete in the first bytes then ends the scan
// having touched few pages and started no thread. Returns whether the scan
// goes on.
bool first_block(run& r, unsigned char* buffer)
{
    chunk& c = r.chunks[0];
    start_chunk(r, 0);
    std::size_t got = 0;
    c.reason = r.read(c.at, buffer,
                      static_cast<std::size_t>(
                          std::min<std::uint64_t>(std::min<std::size_t>(r.block, 16 * 1024), c.end - c.at)),
                      got);
    r.kernel(*c.sc, buffer, got);
    c.at += got;
    if (c.sc->complete())
        note_complete(r, 0);
    if (!c.reason.empty() || c.sc->complete()) {
        c.finished.store(true);
        return false;
    }
    if (got == 0)
        c.at = c.end; // a file that ended early: the chunk has no more to read
    return true;
}

// How long work took.
template <class Work> std::chrono::nanoseconds timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
}

// Takes the chunks no thread has taken yet, in file order, one at a time,
// reading into buffer; thread index (from 0) stops once fewer may go on.
void take_chunks(run& r, unsigned char* buffer, int index = 0)
{
    bool first = true;
    for (std::size_t k = r.next.fetch_add(1); k < r.chunks.size(); k = r.next.fetch_add(1)) {
        if (r.probing && first && index < 2) {
            const std::uint64_t from = r.chunks[k].at;
            const std::chrono::nanoseconds took = timed([&] { scan_one_chunk(r, k, buffer); });
            note_first_chunk(r, r.chunks[k].at - from, took);
        } else {
            scan_one_chunk(r, k, buffer);
        }
        first = false;
        if (index >= r.allowed.load())
            break;
    }
}

// Replays the later chunks' records in file order into sc, the state that
// the first chunk left.
void merge(scanner& sc, const std::vector<chunk>& chunks)
{
    for (std::size_t k = 1; k < chunks.size() && !sc.complete() && chunks[k].sc != nullptr; ++k) {
        const scanner& part = *chunks[k].sc;
        // The chunk's first odd pair counts if the list is not complete
        // before it.
        auto take_odd_before = [&](std::uint64_t offset) {
            if (part.odd_byte != 0 && sc.odd_byte == 0 && !sc.complete() && part.odd_byte - 1 < offset)
                sc.odd_byte = part.odd_byte;
        };
        for (std::size_t i = 0; i < part.recorded.size() && !sc.complete(); ++i) {
            take_odd_before(part.record_offsets[i]);
            replay(sc, part.recorded[i], part.record_offsets[i]);
        }
        take_odd_before(UINT64_MAX);
    }
}

#ifndef _WIN32
struct worker {
    run* r;
    int index;
};

void* thread_main(void* arg)
{
    const auto& w = *static_cast<worker*>(arg);
    kanji::fileio::aligned_block buffer(w.r->block);
    take_chunks(*w.r, buffer.data(), w.index);
    return nullptr;
}
#endif

// Takes the chunks not yet taken on workers threads of their own, or with
// one (or where none starts) in turn on the caller's thread.
void take_on_threads(run& r, unsigned char* buffer, int workers)
{
    std::size_t started = 0;
#ifndef _WIN32
    // Threads by the system's own call, whose failure is a status to act
    // on: with fewer threads, the others take more chunks. The caller's
    // thread only waits for them: a scan on it ran slower here than on a
    // thread of its own.
    std::vector<pthread_t> ids;
    std::vector<worker> workers_of(static_cast<std::size_t>(std::clamp(workers, 1, 64)));
    if (workers > 1) {
        const auto wanted = std::min(workers_of.size(), r.chunks.size());
        for (std::size_t t = 0; t < wanted; ++t) {
            workers_of[t] = {&r, static_cast<int>(ids.size())};
            pthread_t id;
            if (pthread_create(&id, nullptr, thread_main, &workers_of[t]) == 0)
                ids.push_back(id);
        }
    }
    started = ids.size();
#else
    (void)workers;
#endif
    if (started == 0)
        take_chunks(r, buffer);
#ifndef _WIN32
    for (const pthread_t id : ids)
        pthread_join(id, nullptr);
#endif
}

// Scans the chunks between cuts into sc and merges them; take(r, buffer)
// takes what the first chunk's first block left.
template <class Take>
std::string scan_between(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                         std::size_t block, block_kernel kernel, Take take)
{
    std::vector<chunk> chunks(cuts.size() - 1);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        chunks[k].begin = cuts[k];
        chunks[k].end = cuts[k + 1];
    }
    if (chunks.empty()) {
        scan_start(sc);
        return {};
    }
    chunks[0].sc = &sc;
    run r(chunks, read, block, kernel);
    kanji::fileio::aligned_block buffer(block);
    if (first_block(r, buffer.data()))
        take(r, buffer.data());
    for (const chunk& c : chunks) {
        if (!c.reason.empty())
            return c.reason;
    }
    merge(sc, chunks);
    sc.offset = cuts.back();
    return {};
}

} // namespace

std::vector<std::uint64_t> chunk_cuts(std::uint64_t size, int chunks)
{
    std::vector<std::uint64_t> cuts{0};
    const auto n = static_cast<std::uint64_t>(std::max(chunks, 1));
    for (std::uint64_t i = 1; i < n; ++i)
        cuts.push_back(size / n * i & ~std::uint64_t{1});
    cuts.push_back(size);
    return cuts;
}

std::string scan_chunks(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                        int workers, std::size_t block, block_kernel kernel)
{
    return scan_between(sc, cuts, read, block, kernel,
                        [workers](run& r, unsigned char* buffer) { take_on_threads(r, buffer, workers); });
}

bool two_scan_more(double alone, double both)
{
    return both > alone;
}

std::string scan_chunks_probed(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                               int workers, const pair_choice& both_go_on, std::size_t block,
                               block_kernel kernel)
{
    return scan_between(sc, cuts, read, block, kernel, [&](run& r, unsigned char* buffer) {
        // Whether the scan goes on after chunk k.
        auto goes_on = [&r](std::size_t k) {
            return r.chunks[k].reason.empty() && r.complete_in.load() == none;
        };
        // The first chunk, where a real text's kanji are new, is not timed:
        // the chunks after it pass over what it recorded.
        scan_one_chunk(r, 0, buffer);
        if (!goes_on(0))
            return;
        if (r.chunks.size() > 1) {
            const std::chrono::nanoseconds took = timed([&] { scan_one_chunk(r, 1, buffer); });
            if (!goes_on(1))
                return;
            r.alone = static_cast<double>(r.chunks[1].at - r.chunks[1].begin) /
                      static_cast<double>(std::max<std::int64_t>(took.count(), 1));
        }
        r.probing = true;
        r.both_go_on = &both_go_on;
        r.next.store(2);
        take_on_threads(r, buffer, workers);
    });
}

range_reader memory_reader(const unsigned char* data, std::size_t size)
{
    return [data, size](std::uint64_t offset, unsigned char* out, std::size_t want, std::size_t& got) {
        got = offset < size ? std::min<std::size_t>(want, size - static_cast<std::size_t>(offset)) : 0;
        if (got > 0)
            std::memcpy(out, data + offset, got);
        return std::string();
    };
}

void scan_chunks_in_memory(scanner& sc, const unsigned char* data, std::size_t size,
                           const std::vector<std::uint64_t>& cuts, int workers, std::size_t block,
                           block_kernel kernel)
{
    scan_chunks(sc, cuts, memory_reader(data, size), workers, block, kernel);
}

int useful_chunks()
{
    return static_cast<int>(std::min(kanji::cpu::processors(), 64u));
}

int chunk_count(std::uint64_t size, int workers)
{
    const auto pieces = static_cast<int>(std::min<std::uint64_t>(size / (16u << 20), 64));
    return std::max(pieces, workers);
}

} // namespace kanji::scan
