#include "package/zip_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include <zlib.h>

#include "cpu/threads.h"
#include "messages/messages.h"

namespace kanji::package {

namespace {

constexpr std::uint16_t version_needed = 20; // deflate
constexpr std::uint16_t method_stored = 0;
constexpr std::uint16_t method_deflated = 8;
constexpr std::uint16_t dos_date_1980 = 1 << 5 | 1; // 1980-01-01

void put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip keeps it. A stream is made once a
// thread and a package, and reset for each piece of each member, since
// making one allocates and clears a quarter MiB: that was a fifth of a small
// package's time.
class deflater {
public:
    deflater() = default;
    ~deflater()
    {
        if (ready_)
            deflateEnd(&z_);
    }
    deflater(const deflater&) = delete;
    deflater& operator=(const deflater&) = delete;

    // in deflated, primed with the bytes before it (at most the 32 KiB
    // window); the stream ended where last, else flushed to a byte's edge,
    // so that the next piece's bytes follow on.
    std::string deflate_raw(std::string_view before, std::string_view in, bool last, std::string& out)
    {
        // Made on first use, and again after a failure to make it.
        if (!ready_)
            ready_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                                  Z_DEFAULT_STRATEGY) == Z_OK;
        if (!ready_ || deflateReset(&z_) != Z_OK ||
            (!before.empty() && deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(before.data()),
                                                     static_cast<uInt>(before.size())) != Z_OK))
            return kanji::messages::tr("zlib cannot deflate");
        // The flush's empty stored block, past the bound of a finished
        // stream.
        out.assign(deflateBound(&z_, static_cast<uLong>(in.size())) + 16, '\0');
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = static_cast<uInt>(in.size());
        z_.next_out = reinterpret_cast<Bytef*>(out.data());
        z_.avail_out = static_cast<uInt>(out.size());
        const int rc = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
        out.resize(z_.total_out);
        if (last ? rc != Z_STREAM_END : rc != Z_OK || z_.avail_in != 0 || z_.avail_out == 0)
            return kanji::messages::tr("zlib failed to deflate");
        return {};
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

// A member larger than a piece is deflated a piece on each of a few
// threads, each piece primed with the window before it, and the pieces'
// bytes joined make one stream: a deck of a thousand notes with their
// sentences' readings deflated in a third of the time. The pieces are the
// same whatever the threads, and so are the bytes; a member of one piece
// is deflated as one stream, by the caller's deflater.
constexpr std::size_t piece_size = 128 * 1024;
constexpr std::size_t window_size = 32 * 1024;

std::string deflate_member(std::string_view in, std::string& out, deflater& caller, unsigned threads)
{
    const std::size_t pieces = in.size() <= piece_size ? 1 : (in.size() + piece_size - 1) / piece_size;
    if (pieces == 1)
        return caller.deflate_raw({}, in, true, out);
    std::vector<std::string> packed(pieces);
    std::vector<std::string> reasons(pieces);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        deflater z;
        for (std::size_t i = next++; i < pieces; i = next++) {
            const std::size_t begin = i * piece_size;
            const std::size_t before = std::min(begin, window_size);
            reasons[i] = z.deflate_raw(in.substr(begin - before, before), in.substr(begin, piece_size),
                                       i + 1 == pieces, packed[i]);
        }
    };
    kanji::cpu::run_on_threads(
        static_cast<unsigned>(std::clamp<std::size_t>(pieces, 1, std::max(threads, 1u))), work);
    for (const std::string& reason : reasons)
        if (!reason.empty())
            return reason;
    out.clear();
    for (const std::string& p : packed)
        out += p;
    return {};
}

} // namespace

std::string zip_bytes(const std::vector<zip_member>& members, std::string& out, std::size_t* outside_at,
                      unsigned threads)
{
    out.clear();
    std::string directory;
    deflater caller;
    // The length of the outside data before here, which out lacks.
    std::uint32_t outside = 0;
    for (const zip_member& m : members) {
        if (m.bytes.size() > std::numeric_limits<std::uint32_t>::max() / 2 || m.name.size() > 0xFFFF ||
            members.size() > 0xFFFF)
            return kanji::messages::tr("too large for a zip file");
        std::string packed;
        if (!m.deflated) {
            if (auto reason = deflate_member(m.bytes, packed, caller, threads); !reason.empty())
                return reason;
        }
        const bool deflated = m.deflated || packed.size() < m.bytes.size();
        const std::string& data = m.deflated || !deflated ? m.bytes : packed;
        const auto crc = m.deflated ? m.crc
                                    : static_cast<std::uint32_t>(crc32(
                                          crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(m.bytes.data()),
                                          static_cast<uInt>(m.bytes.size())));
        const auto size = m.deflated ? m.size : static_cast<std::uint32_t>(m.bytes.size());
        const auto offset = static_cast<std::uint32_t>(out.size() + outside);

        // What the local header and the central directory's entry share.
        std::string common;
        put16(common, version_needed);
        put16(common, 0); // flags
        put16(common, deflated ? method_deflated : method_stored);
        put16(common, 0); // time
        put16(common, dos_date_1980);
        put32(common, crc);
        put32(common, m.outside != 0 ? m.outside : static_cast<std::uint32_t>(data.size()));
        put32(common, size);
        put16(common, static_cast<std::uint32_t>(m.name.size()));
        put16(common, 0); // extra field

        put32(out, 0x04034B50);
        out += common;
        out += m.name;
        if (m.outside != 0) {
            if (outside != 0 || outside_at == nullptr ||
                m.outside > std::numeric_limits<std::uint32_t>::max() / 2)
                return kanji::messages::tr("too large for a zip file");
            *outside_at = out.size();
            outside = m.outside;
        } else {
            out += data;
        }

        put32(directory, 0x02014B50);
        put16(directory, version_needed); // made by: MS-DOS, 2.0
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += m.name;
        if (out.size() + outside > std::numeric_limits<std::uint32_t>::max() / 2)
            return kanji::messages::tr("too large for a zip file");
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size() + outside);
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0); // this disk
    put16(out, 0); // the directory's disk
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0); // comment
    return {};
}

} // namespace kanji::package
