/*
 * Scans an input of known size while a second thread reads ahead. scan_read_ahead reads and scans
 * a short first block itself, then starts ring::fill, which puts block k into slot k % slots while
 * the calling thread hands the blocks to the kernel in the same order. The counters filled and
 * scanned, guarded by the mutex, tell whose turn a slot is; the bytes are read and scanned outside
 * the lock.
 */
#include "read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kanjiscan {

namespace {

// Blocks in the ring: the reader may be this many ahead of the scan.
constexpr std::size_t slots = 4;

struct ring {
    ring(const range_reader& r, std::uint64_t n, std::size_t b)
        : read(r), size(n), block(b), bytes(new unsigned char[slots * b])
    {
    }

    const range_reader& read;
    std::uint64_t size;
    std::size_t block;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t got[slots] = {};
    std::mutex m;
    std::condition_variable changed;
    std::uint64_t filled = 0;  // blocks the reader has put in the ring
    std::uint64_t scanned = 0; // blocks the scan has given back
    bool reader_done = false;
    bool stop = false;
    std::string reason;

    unsigned char* slot(std::uint64_t k) { return bytes.get() + (k % slots) * block; }

    // The reader's thread: fills the ring from offset at on until the end,
    // a failed or empty read, or the scan's stop.
    void fill(std::uint64_t at)
    {
        std::string failed;
        for (std::uint64_t k = 0; at < size; ++k) {
            {
                std::unique_lock lock(m);
                // With four slots and nothing given back, block 4 waits here, since it would
                // overwrite block 0. k equals filled, which scanned never passes, so the unsigned
                // difference cannot wrap.
                changed.wait(lock, [&] { return stop || k - scanned < slots; });
                if (stop)
                    break;
            }
            std::size_t n = 0;
            failed =
                read(at, slot(k), static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at)), n);
            if (!failed.empty() || n == 0)
                break;
            // Advances by what was read, so a short read leaves no gap; got keeps each block's
            // real length for the scan.
            at += n;
            {
                const std::lock_guard lock(m);
                got[k % slots] = n;
                ++filled;
            }
            changed.notify_all();
        }
        {
            const std::lock_guard lock(m);
            reason = failed;
            reader_done = true;
        }
        changed.notify_all();
    }
};

} // namespace

std::string scan_read_ahead(scanner& sc, const range_reader& read, std::uint64_t size, std::size_t block,
                            block_kernel kernel)
{
    scan_start(sc);
    ring r(read, size, block);
    std::size_t first = 0;
    if (auto reason = read(
            0, r.slot(0),
            static_cast<std::size_t>(std::min<std::uint64_t>(std::min<std::size_t>(block, 16 * 1024), size)),
            first);
        !reason.empty())
        return reason;
    kernel(sc, r.slot(0), first);
    if (sc.complete() || first == 0 || first >= size)
        return {};
    std::thread reader;
    try {
        reader = std::thread([&r, first] { r.fill(first); });
    } catch (const std::system_error&) {
        // No thread: this one reads each block before scanning it.
        for (std::uint64_t at = first; at < size && !sc.complete();) {
            std::size_t n = 0;
            if (auto reason = read(at, r.slot(0),
                                   static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at)), n);
                !reason.empty())
                return reason;
            if (n == 0)
                break;
            kernel(sc, r.slot(0), n);
            at += n;
        }
        return {};
    }
    for (std::uint64_t k = 0;; ++k) {
        std::size_t n = 0;
        {
            std::unique_lock lock(r.m);
            r.changed.wait(lock, [&] { return r.filled > k || r.reader_done; });
            // Reached only when no filled block is left: those read before a failure are still
            // scanned.
            if (r.filled <= k)
                break;
            n = r.got[k % slots];
        }
        kernel(sc, r.slot(k), n);
        {
            const std::lock_guard lock(r.m);
            ++r.scanned;
            // Set along with scanned, so a reader waiting for a slot wakes and leaves; one in the
            // middle of a read finishes it before the join returns.
            r.stop = sc.complete();
        }
        r.changed.notify_all();
        if (sc.complete())
            break;
    }
    if (reader.joinable())
        reader.join();
    // A complete list needs no more input, so a failure met while reading ahead is dropped.
    return sc.complete() ? std::string() : r.reason;
}

} // namespace kanjiscan
