// Arbitrary bytes as the learner's collection: written to a file and read
// back, they give either a reason or a progress table that holds together,
// and the files keep their bytes. From the first 512-byte boundary past the
// first 512 bytes where a WAL file's magic number stands, the bytes are the
// collection's -wal, as a crash leaves one beside it. The note's part alone takes arbitrary
// fields too, since SQLite rarely hands a mutated note to it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "collection/anki_collection.h"
#include "collection/note_kanji.h"
#include "fileio/read_blocks.h"
#include "table/kanji_table.h"

namespace {

void check_progress(const kanji::collection::collection_progress& p)
{
    if (p.by_position.size() != static_cast<std::size_t>(kanji::table::kanji_count + 1) ||
        p.schema < kanji::collection::oldest_schema)
        std::abort();
    for (const kanji::collection::kanji_progress& k : p.by_position) {
        if (k.state > kanji::collection::card_state::mature)
            std::abort();
        // Mature is an interval of 21 days or more, and only that.
        if ((k.state == kanji::collection::card_state::mature) !=
            (k.interval >= kanji::collection::mature_days))
            std::abort();
        if (k.state < kanji::collection::card_state::learning && k.interval != 0)
            std::abort();
    }
}

// Where the -wal's bytes begin: a WAL header's magic number (0x377F0682 or
// 0x377F0683, big-endian) at a 512-byte boundary after the first; the end
// where there is none.
std::size_t wal_start(std::string_view bytes)
{
    for (std::size_t at = 512; at + 4 <= bytes.size(); at += 512) {
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        if (b(0) == 0x37 && b(1) == 0x7F && b(2) == 0x06 && (b(3) == 0x82 || b(3) == 0x83))
            return at;
    }
    return bytes.size();
}

// Written plainly: the outputs' sync to disk would take most of the time.
void put(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/kanji_fuzz_anki." + std::to_string(::getpid()) + ".anki2";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t wal_at = wal_start(bytes);
    const std::string_view main_file = bytes.substr(0, wal_at), wal = bytes.substr(wal_at);
    put(path, main_file);
    if (!wal.empty())
        put(path + "-wal", wal);
    kanji::collection::collection_progress progress;
    if (kanji::collection::read_collection(path, progress).empty())
        check_progress(progress);
    std::string after;
    if (!kanji::fileio::read_whole(path, after).empty() || after != main_file)
        std::abort();
    if (!wal.empty() && (!kanji::fileio::read_whole(path + "-wal", after).empty() || after != wal))
        std::abort();
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());

    static kanji::collection::kanji_lookup lookup;
    static const bool opened = lookup.open().empty();
    if (!opened)
        std::abort();
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::vector<std::uint16_t> positions;
    kanji::collection::note_positions(lookup, bytes.substr(0, cut), bytes.substr(cut), positions);
    // A kanji takes three bytes, 暦 two positions.
    if (positions.size() > 2 * (size - cut) / 3)
        std::abort();
    for (const std::uint16_t p : positions) {
        if (p < 1 || p > kanji::table::kanji_count)
            std::abort();
    }
    return 0;
}
