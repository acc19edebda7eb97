// The UTF-8 and UTF-16 of names and messages, as the Windows calls take
// them: against the compiler's own literals, and back and forth on every
// kind of unit a Windows name can hold; names as messages show them; an
// output file whose every step is made to fail in turn. The buffers that
// reads fill and writes empty: where they lie, and the bytes of files of
// every size around theirs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fileio/aligned_block.h"
#include "fileio/input_file.h"
#include "fileio/output_faults.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "fileio/shown_name.h"
#include "fileio/utf16.h"
#include "messages/messages.h"
#include "model/failing_step.h"
#include "model/scratch_folder.h"

namespace {

TEST(Utf16, OfUtf8)
{
    struct row {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<row> rows = {
        {"empty", "", u""},
        {"Hungarian", "Let\xC3\xB6lt\xC3\xA9sek \xC5\x91", u"Letöltések ő"},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\\xE7\x8C\xAB.txt", u"日本語\\猫.txt"},
        {"beyond U+FFFF, a pair",
         "a\xF0\x9F\x98\x80"
         "b",
         u"a\U0001F600b"},
        {"the last character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a lone surrogate, as three bytes", "\xED\xA0\x80x\xED\xBF\xBF", u"\xD800x\xDFFF"},
        // Each byte that starts no character is one U+FFFD.
        {"Latin-2, not UTF-8", "Haszn\xE1lat", u"Haszn\uFFFDlat"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"overlong", "\xC0\xAF\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short",
         "\xE6\x97"
         "A\xE6\x97",
         u"\uFFFD\uFFFDA\uFFFD\uFFFD"},
        {"bytes no UTF-8 has", "\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const row& r : rows)
        EXPECT_EQ(kanji::fileio::utf16_of(r.utf8), r.utf16) << r.name;
}

TEST(Utf16, OtherBytesThroughTheCallersCharacterSet)
{
    // The Hungarian 8-bit bytes of a usage text, beside UTF-8.
    const auto latin2 = [](unsigned char b) -> char16_t {
        return b == 0xE1 ? u'á' : b == 0xF5 ? u'ő' : u'?';
    };
    EXPECT_EQ(kanji::fileio::utf16_of("Haszn\xE1lat \xF5 \xC3\xA9 \x9F", latin2), u"Használat ő é ?");
}

TEST(Utf16, ToUtf8)
{
    struct row {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    const std::vector<row> rows = {
        {"empty", u"", ""},
        {"Hungarian and Japanese", u"Letöltések\\吾輩は猫である.txt",
         "Let\xC3\xB6lt\xC3\xA9sek\\\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82"
         "\xE3\x82\x8B.txt"},
        {"a pair", u"Képek \U0001F600", "K\xC3\xA9pek \xF0\x9F\x98\x80"},
        {"a lone high surrogate at the end", u"a\xD83D", "a\xED\xA0\xBD"},
        {"a lone low surrogate", u"\xDE00x", "\xED\xB8\x80x"},
        {"a pair the wrong way round", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
        {"U+FFFF", u"\xFFFF", "\xEF\xBF\xBF"},
    };
    for (const row& r : rows)
        EXPECT_EQ(kanji::fileio::utf8_of(r.utf16), r.utf8) << r.name;
}

TEST(Utf16, EveryWindowsNameComesBackWhole)
{
    // Random names of the units that matter: ASCII, accents, kanji, both
    // halves of a pair (in order, reversed or alone) and the ends of the BMP.
    const char16_t units[] = {u'a',   u'\\',  0x00E9, 0x0151, 0x65E5, 0xD83D, 0xDE00, 0xD800,
                              0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x0001};
    std::mt19937 random(28);
    for (int n = 0; n < 2000; ++n) {
        std::u16string name;
        const auto size = std::uniform_int_distribution<int>(0, 8)(random);
        for (int k = 0; k < size; ++k)
            name += units[std::uniform_int_distribution<std::size_t>(0, std::size(units) - 1)(random)];
        ASSERT_EQ(kanji::fileio::utf16_of(kanji::fileio::utf8_of(name)), name) << n;
    }
}

} // namespace

namespace shown {

struct row {
    const char* what;
    std::string name;
    std::string utf8_locale;   // shown under a UTF-8 codeset
    std::string latin2_locale; // under ISO 8859-2
};

const std::vector<row>& rows()
{
    static const std::vector<row> r = {
        {"printable ASCII, spaces and quotes as they are", "my story's 2.txt", "my story's 2.txt",
         "my story's 2.txt"},
        {"Japanese and Hungarian", "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91.txt",
         "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91.txt",
         "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91.txt"},
        {"an escape sequence", "a\x1B[31mRED", "'a'$'\\033''[31mRED'", "'a'$'\\033''[31mRED'"},
        {"a line end, first", "\nx", "''$'\\n''x'", "''$'\\n''x'"},
        {"a run of controls in one piece, letters where the shell has them", "a\t\r\x07\x01",
         "'a'$'\\t\\r\\a\\001'", "'a'$'\\t\\r\\a\\001'"},
        {"DEL", "x\x7F", "'x'$'\\177'", "'x'$'\\177'"},
        {"a quote beside a control", "it's\n", "'it'\\''s'$'\\n'", "'it'\\''s'$'\\n'"},
        {"C1 as UTF-8 (U+009B, CSI)",
         "a\xC2\x9B"
         "1m",
         "'a'$'\\302\\233''1m'", "'a'$'\\302\\233''1m'"},
        {"C1 as a byte",
         "a\x9B"
         "1m",
         "'a'$'\\233''1m'", "'a'$'\\233''1m'"},
        {"Latin-2 bytes: letters of an 8-bit codeset, not of UTF-8", "\xE1rv\xEDz",
         "''$'\\341''rv'$'\\355''z'", "\xE1rv\xEDz"},
        {"a surrogate encoded alone", "\xED\xA0\x80", "''$'\\355\\240\\200'", "''$'\\355''\xA0'$'\\200'"},
    };
    return r;
}

TEST(ShownName, UnderAUtf8Codeset)
{
    kanji::messages::use_settings({kanji::messages::language::english, "UTF-8", false});
    for (const row& r : rows())
        EXPECT_EQ(kanji::fileio::shown_name(r.name), r.utf8_locale) << r.what;
}

TEST(ShownName, UnderAn8BitCodeset)
{
    for (const kanji::messages::settings& s :
         {kanji::messages::settings{kanji::messages::language::hungarian, "ISO-8859-2", false},
          kanji::messages::settings{kanji::messages::language::english, "ISO-8859-2", true}}) {
        kanji::messages::use_settings(s);
        for (const row& r : rows())
            EXPECT_EQ(kanji::fileio::shown_name(r.name), r.latin2_locale)
                << r.what << ", legacy " << s.legacy;
    }
}

} // namespace shown

namespace faults {

using kanji::fileio::output_step;

constexpr output_step steps[] = {output_step::open, output_step::write, output_step::sync, output_step::close,
                                 output_step::rename};

TEST(OutputFile, EachStepThatFailsLeavesTheOldFileAndNoOther)
{
    // Buffered and written through: the two ways to the descriptor.
    for (const std::size_t size : {std::size_t{10}, std::size_t{200000}}) {
        for (const output_step step : steps) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << ", " << size << " bytes");
            const kanjitest::scratch_folder folder;
            folder.put("old", "old bytes");
            std::string replaced, made;
            {
                const kanjitest::failing_step fault(step, 1, ENOSPC);
                replaced = kanji::fileio::write_file(folder.path("old"), std::string(size, 'n'));
                made = kanji::fileio::write_file(folder.path("new"), std::string(size, 'n'));
            }
            EXPECT_EQ(replaced, "No space left on device");
            EXPECT_EQ(folder.get("old"), "old bytes");
            // The second output's step did not fail: it was made whole.
            EXPECT_EQ(made, "");
            EXPECT_EQ(folder.get("new"), std::string(size, 'n'));
            EXPECT_EQ(folder.names(), (std::set<std::string>{"old", "new"}));
        }
    }
}

} // namespace faults

namespace {

constexpr std::size_t kib = 1024;

bool on_boundary(const void* p, std::size_t boundary)
{
    return reinterpret_cast<std::uintptr_t>(p) % boundary == 0;
}

std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

// A folder of its own below the system's temporary folder, removed with
// what it holds.
class scratch_folder {
public:
    scratch_folder()
        : path_(std::filesystem::temp_directory_path() /
                ("kanji-fileio-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(path_);
    }
    ~scratch_folder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(AlignedBlock, LiesOnALineOrAPage)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{64}, 4 * kib - 1, 4 * kib,
                                   4 * kib + 1, 128 * kib, 256 * kib + 4}) {
        const std::size_t boundary = size >= 4 * kib ? 4 * kib : 64;
        kanji::fileio::aligned_block b(size);
        ASSERT_EQ(b.size(), size);
        EXPECT_TRUE(on_boundary(b.data(), boundary)) << size;
        std::memset(b.data(), 0xA5, size); // every byte its own (the sanitizers see)
        // Moving hands the block over whole; the block moved over is freed.
        unsigned char* const at = b.data();
        kanji::fileio::aligned_block taken(std::move(b));
        EXPECT_EQ(taken.data(), at);
        EXPECT_EQ(taken.size(), size);
        EXPECT_EQ(b.data(), nullptr);
        EXPECT_EQ(b.size(), 0u);
        kanji::fileio::aligned_block other(2 * size);
        other = std::move(taken);
        EXPECT_EQ(other.data(), at);
    }
    EXPECT_EQ(kanji::fileio::aligned_block(0).data(), nullptr);
}

// Every block handed on lies on a 64-byte boundary, and together they are
// the file's bytes, at every size around the first read (16 KiB) and the
// later ones (128 KiB).
TEST(ReadBlocks, EverySizeAroundTheBlocksGivesTheFilesBytesFromAnAlignedBuffer)
{
    const scratch_folder folder;
    const std::string path = folder.file("in");
    std::vector<std::size_t> sizes{0, 1};
    for (const std::size_t edge : {16 * kib, 128 * kib, 144 * kib, 256 * kib, 272 * kib}) {
        for (const std::size_t size : {edge - 1, edge, edge + 1})
            sizes.push_back(size);
    }
    for (const std::size_t size : sizes) {
        const std::string bytes = random_bytes(size, static_cast<unsigned>(size));
        put(path, bytes);
        std::string read;
        bool aligned = true;
        const std::string reason =
            kanji::fileio::read_blocks(path, [&](const unsigned char* data, std::size_t got) {
                aligned &= on_boundary(data, 64);
                read.append(reinterpret_cast<const char*>(data), got);
                return true;
            });
        EXPECT_EQ(reason, "") << size;
        EXPECT_TRUE(aligned) << size;
        EXPECT_TRUE(read == bytes) << size;
    }
}

// Pieces of every size around the buffer's (64 KiB), from addresses on a
// 64-byte boundary, which a large piece leaves from directly, and off it,
// which it leaves through the buffer; after what the buffer holds already
// or with it empty: the file is their bytes in order.
TEST(OutputFile, PiecesOfEverySizeFromAnyAddressComeOutInOrder)
{
    const scratch_folder folder;
    const std::string path = folder.file("out");
    const std::string source = random_bytes(4 * 64 * kib, 7);
    kanji::fileio::aligned_block from(source.size() + 64);
    const std::size_t sizes[] = {1,         64 * kib - 1,    64 * kib, 64 * kib + 1, 128 * kib - 1,
                                 128 * kib, 3 * 64 * kib + 7};
    for (const std::size_t offset : {std::size_t{0}, std::size_t{16}, std::size_t{1}}) {
        std::memcpy(from.data() + offset, source.data(), source.size());
        const std::string_view piece_source(reinterpret_cast<const char*>(from.data()) + offset,
                                            source.size());
        for (const std::size_t held : {std::size_t{0}, std::size_t{5}, 64 * kib - 3}) {
            for (const std::size_t size : sizes) {
                kanji::fileio::output_file out;
                ASSERT_EQ(out.open(path), "");
                std::string expected(held, 'h');
                EXPECT_EQ(out.write(expected), "");
                for (int twice = 0; twice < 2; ++twice) {
                    EXPECT_EQ(out.write(piece_source.substr(0, size)), "");
                    expected.append(source, 0, size);
                }
                EXPECT_EQ(out.write("end"), "");
                expected += "end";
                ASSERT_EQ(out.close(), "");
                EXPECT_TRUE(get(path) == expected)
                    << "offset " << offset << ", held " << held << ", size " << size;
            }
        }
    }
}

// A range of another file, between buffered bytes: copied by the system
// into a file; through the buffer into a FIFO, which the system's copy
// does not take; a range past the file's end fails, leaving the old file.
TEST(OutputFile, CopyFromAnotherFileLandsBetweenTheWrittenBytes)
{
    const scratch_folder folder;
    const std::string source = random_bytes(3 * 64 * kib + 11, 9);
    put(folder.file("source"), source);
    kanji::fileio::input_file in;
    ASSERT_EQ(in.open(folder.file("source")), "");
    const std::string expected = "head" + source.substr(5, source.size() - 9) + "tail";
    const auto copy_into = [&](const std::string& path, std::uint64_t size) {
        kanji::fileio::output_file out;
        std::string reason = out.open(path);
        for (const auto& step : {std::function<std::string()>([&] { return out.write("head"); }),
                                 std::function<std::string()>([&] { return out.copy_from(in, 5, size); }),
                                 std::function<std::string()>([&] { return out.write("tail"); }),
                                 std::function<std::string()>([&] { return out.close(); })})
            if (reason.empty())
                reason = step();
        return reason;
    };
    EXPECT_EQ(copy_into(folder.file("file"), source.size() - 9), "");
    EXPECT_TRUE(get(folder.file("file")) == expected);

#ifndef _WIN32
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = get(folder.file("fifo")); });
    EXPECT_EQ(copy_into(folder.file("fifo"), source.size() - 9), "");
    reader.join();
    EXPECT_TRUE(piped == expected);
#endif

    put(folder.file("old"), "old");
    EXPECT_NE(copy_into(folder.file("old"), source.size()), "");
    EXPECT_EQ(get(folder.file("old")), "old");
}
