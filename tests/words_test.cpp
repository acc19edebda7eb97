// The small rules of the words' fields: katakana made hiragana, and the
// reading of an inflected word's dictionary form.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encodings/utf8.h"
#include "words/kana.h"
#include "words/mapped_pages.h"
#include "cards/sentence_words.h"

#if defined(__linux__)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <iconv.h>

namespace {

// The first character of UTF-8 bytes as glibc's iconv reads them, as UTF-32:
// its code point, or nothing where iconv takes no character there.
std::optional<std::uint32_t> iconv_first(const std::string& bytes, iconv_t cd)
{
    for (std::size_t n = 1; n <= bytes.size(); ++n) {
        std::string in = bytes.substr(0, n);
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        unsigned char out[4];
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) && out_left == 0)
            return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
        if (errno != EINVAL)
            return std::nullopt; // an invalid sequence, not one cut short
    }
    return std::nullopt;
}

// Every two-byte start, and every start of three and four with its second
// byte varied: the one UTF-8 rule takes a character exactly where iconv
// does. The words' own decoder once took overlong forms and surrogates
// (E0 80 80, ED A0 80, F0 83 82 A2), so that a katakana written long
// became hiragana.
TEST(Utf8, CharAtTakesWhatIconvTakes)
{
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
            if (a >= 0xE0)
                inputs.push_back({static_cast<char>(a), static_cast<char>(b), '\x80', '\x80'});
        }
    for (const std::string& in : inputs) {
        const std::optional<std::uint32_t> want = iconv_first(in, cd);
        const kanji::encodings::utf8::character got = kanji::encodings::utf8::char_at(in, 0);
        SCOPED_TRACE(testing::PrintToString(in));
        if (want) {
            ASSERT_TRUE(got.valid());
            ASSERT_EQ(got.unicode, *want);
        } else {
            ASSERT_FALSE(got.valid());
        }
    }
    iconv_close(cd);
    EXPECT_EQ(kanji::words::hiragana("\xF0\x83\x82\xA2"), "\xF0\x83\x82\xA2"); // not あ
}

TEST(Words, HiraganaOfKatakana)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"カエス", "かえす"},
        {"ァヶ", "ぁゖ"},         // the ends of the range
        {"コーヒー", "こーひー"}, // ー stays
        {"ヽヾ", "ゝゞ"},         // the iteration marks
        {"ヷヺ・", "ヷヺ・"},     // no hiragana of their own
        {"ひらがな漢字ABC", "ひらがな漢字ABC"},
        {"\xE3\x82", "\xE3\x82"}, // a cut character passes as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::words::hiragana(c.in), c.out) << c.in;
}

TEST(Words, ReadingOfTheDictionaryForm)
{
    struct {
        const char* surface;
        const char* reading;
        const char* base;
        const char* conjugation;
        const char* expected;
    } cases[] = {
        {"返し", "カエシ", "返す", "五段・サ行", "かえす"},
        {"行っ", "イッ", "行く", "五段・カ行促音便", "いく"},
        {"見", "ミ", "見る", "一段", "みる"},
        {"良かっ", "ヨカッ", "良い", "形容詞・アウオ段", "よい"},
        {"申し上げ", "モウシアゲ", "申し上げる", "一段", "もうしあげる"},
        {"来", "コ", "来る", "カ変・来ル", "くる"},
        {"来", "キ", "来る", "カ変・来ル", "くる"},
        // No kanji stem in common, or a reading that does not end in the
        // surface's kana: none, and the surface stays.
        {"為", "シ", "為る", "サ変・スル", "する"},
        {"居", "イ", "おる", "五段・ラ行特殊", ""},
        {"返し", "カエサ", "返す", "五段・サ行", ""},
        {"行っ", "イッ", "いく", "五段・カ行促音便", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::cards::base_reading(c.surface, c.reading, c.base, c.conjugation), c.expected)
            << c.surface;
}

#if defined(__linux__)

// The kB of a mapping's pages mapped in 2 MiB pieces, from its entry in
// /proc/self/smaps.
long pieces_kib(const void* map)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    char line[4096];
    bool in_entry = false;
    long kib = -1;
    while (smaps != nullptr && std::fgets(line, sizeof line, smaps) != nullptr) {
        unsigned long begin = 0;
        if (std::sscanf(line, "%lx-", &begin) == 1 &&
            std::string(line).find(' ') > std::string(line).find('-')) {
            if (in_entry)
                break;
            in_entry = begin == reinterpret_cast<unsigned long>(map);
        } else if (in_entry && std::sscanf(line, "FilePmdMapped: %ld kB", &kib) == 1)
            break;
    }
    if (smaps != nullptr)
        std::fclose(smaps);
    return kib;
}

// An 8 MiB file, written and then put out of memory.
std::string cold_file(const std::filesystem::path& path)
{
    std::vector<char> bytes(std::size_t(8) << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 + i / 4096);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(fdatasync(fd), 0);
    EXPECT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    close(fd);
    return path;
}

TEST(Words, DictionaryOutOfMemoryComesInWholePieces)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("words_test." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::size_t size = std::size_t(8) << 20;
    // Whether this system reads a file in huge pieces at all: the kernel,
    // its settings and the file system decide.
    {
        const int fd = open(cold_file(folder / "probe").c_str(), O_RDONLY);
        void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        ASSERT_NE(map, MAP_FAILED);
        const bool can = madvise(map, size, MADV_HUGEPAGE) == 0 && madvise(map, size, MADV_RANDOM) == 0 &&
                         madvise(map, size, MADV_POPULATE_READ) == 0 && pieces_kib(map) > 0;
        munmap(map, size);
        if (!can) {
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << "this system maps no file in 2 MiB pieces";
        }
    }
    // As MeCab maps its dictionary: without a word on how it is read.
    std::filesystem::create_directories(folder / "dic");
    const int fd = open(cold_file(folder / "dic" / "sys.dic").c_str(), O_RDONLY);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(map, MAP_FAILED);
    kanji::words::map_in_files_of((folder / "dic").string());
    EXPECT_EQ(pieces_kib(map), 8192);
    munmap(map, size);
    std::filesystem::remove_all(folder);
}

#endif

} // namespace
