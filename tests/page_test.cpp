#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encodings/html_text.h"
#include "hun/hun.h"
#include "page/page_writer.h"

namespace {

using kanji::page::line_buffer;
using namespace std::string_literals;

std::string clean(const std::string& text)
{
    line_buffer s{};
    std::memcpy(s.data(), text.data(), text.size());
    kanji::page::nonewline(s);
    return reinterpret_cast<const char*>(s.data());
}

TEST(Nonewline, Cases)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"k\xE1v\xE9", "kave"},
        {"t\xFBz", "tuz"},
        {"\xD5r", "\xD5r"},
        {"\xE1\xE9\xED\xF3\xF5\xF6\xFA\xFB\xFC", "aeiooouuu"},
        {"\xC1\xC9\xCD\xD3\xD5\xD6\xDA\xDB\xDC", "\xC1\xC9\xCD\xD3\xD5\xD6\xDA\xDB\xDC"},
        {"sz\xF3  \r", "szo"},
        {"sz\xF3  ", "szo  "},
        {"\r", ""},
        {"   \r", ""},
        {"\xE1 b \rc\xE9  ", "a b"},
        {"\xE2\xE4\xF4\xF9", "\xE2\xE4\xF4\xF9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.in), c.out) << c.in;
}

TEST(Nonewline, AFullBufferStaysWithinIt)
{
    EXPECT_EQ(clean(std::string(255, '\xE9')), std::string(255, 'e'));
    EXPECT_EQ(clean(std::string(254, ' ') + "\r"), "");
}

std::vector<std::string> lines_of(const std::string& bytes)
{
    return kanji::hun::parse_dictionary(bytes).lines;
}

TEST(Dictionary, Lines)
{
    const std::string x255(255, 'x');
    const struct {
        const char* name;
        std::string in;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR CR LF keeps one CR", "a\r\r\nb\r\n", {"a\r", "b"}},
        {"a CR inside a line is text", "a\rb\nc", {"a\rb", "c"}},
        {"trailing spaces are kept", "sz\xF3  \r\n", {"sz\xF3  "}},
        {"0x1A ends the data",
         "a\nb\x1A"
         "c\nd\n",
         {"a", "b"}},
        {"0x1A at the start",
         "\x1A"
         "a\n",
         {}},
        {"empty lines count", "a\n\n\nb", {"a", "", "", "b"}},
        {"empty file", "", {}},
        {"a 300-byte line is cut and the next stays aligned",
         std::string(300, 'x') + "\r\nnext\r\n",
         {x255, "next"}},
        {"a full line before CR LF", x255 + "\r\n", {x255}},
        {"a full line before CR CR LF", x255 + "\r\r\n", {x255}},
        {"254 bytes before CR CR LF keep the CR",
         std::string(254, 'x') + "\r\r\n",
         {std::string(254, 'x') + "\r"}},
        {"NUL bytes stay in the line", "a\0b\n"s, {"a\0b"s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.in), c.lines) << c.name;
}

TEST(Dictionary, BlocksOfAnySizeGiveTheSameLines)
{
    const std::string bytes = "one\r\n" + std::string(400, 'y') +
                              "\r\r\ntwo\rx\r\n\r\nend\x1A"
                              "after\n";
    const auto whole = lines_of(bytes);
    for (std::size_t block = 1; block < 8; ++block) {
        kanji::hun::dictionary dict;
        kanji::hun::dictionary_reader reader(dict);
        for (std::size_t at = 0; at < bytes.size(); at += block)
            reader.feed(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                        std::min(block, bytes.size() - at));
        reader.finish();
        EXPECT_EQ(dict.lines, whole) << "block " << block;
    }
}

TEST(Dictionary, KeepsOnlyTheLinesRecordsUse)
{
    std::string bytes;
    for (int i = 1; i <= 6000; ++i)
        bytes += std::to_string(i) + "\n";
    const auto dict = kanji::hun::parse_dictionary(bytes);
    ASSERT_EQ(dict.lines.size(), kanji::hun::dictionary_lines);
    EXPECT_EQ(kanji::hun::dictionary_line(dict, 5835), "5835");
    EXPECT_EQ(kanji::hun::dictionary_line(dict, 5836), "");
    EXPECT_EQ(kanji::hun::dictionary_line(dict, 0), "");
}

TEST(Escape, MarkupCharactersOnly)
{
    // The page's bytes take the four; attributes quoted either way take the
    // apostrophe too, and a field Anki's furigana filter reads the brackets.
    const char* text = "<b>&amp;\"x\" 'y' [1] \x93\xFA\xE1";
    const struct {
        unsigned extra;
        const char* expected;
    } cases[] = {
        {kanji::encodings::plain, "&lt;b&gt;&amp;amp;&quot;x&quot; 'y' [1] \x93\xFA\xE1"},
        {kanji::encodings::apostrophe, "&lt;b&gt;&amp;amp;&quot;x&quot; &#39;y&#39; [1] \x93\xFA\xE1"},
        {kanji::encodings::brackets, "&lt;b&gt;&amp;amp;&quot;x&quot; 'y' &#91;1&#93; \x93\xFA\xE1"},
    };
    for (const auto& c : cases) {
        std::string out = "kept ";
        kanji::encodings::append_html(out, text, c.extra);
        EXPECT_EQ(out, std::string("kept ") + c.expected) << c.extra;
    }
}

// A dictionary whose line n reads "Ln".
kanji::hun::dictionary numbered(int lines)
{
    std::string bytes;
    for (int i = 1; i <= lines; ++i)
        bytes.append("L").append(std::to_string(i)).append("\r\n");
    return kanji::hun::parse_dictionary(bytes);
}

TEST(Page, Golden)
{
    const std::string expected = "<HTML>\n"
                                 "<META http-equiv=Content-Type content=text/html;CHARSET=x-sjis>\n"
                                 "<TITLE>data/a&amp;b.lst</TITLE>\n"
                                 "<BODY>\n"
                                 "<TABLE BORDER=\"1\">\n"
                                 "<TR>\n"
                                 "<TD WIDTH=\"10\"><FONT SIZE=\"6\">\x93\xFA</FONT></TD>\n"
                                 "<TD WIDTH=\"80\">L13</TD>\n"
                                 "<TD WIDTH=\"200\">L14</TD>\n"
                                 "<TD WIDTH=\"400\">L15</TD>\n"
                                 "</TR>\n"
                                 "<TR>\n"
                                 "<TD WIDTH=\"10\"><FONT SIZE=\"6\">\x96\x7B</FONT></TD>\n"
                                 "<TD WIDTH=\"80\">L73</TD>\n"
                                 "<TD WIDTH=\"200\">L74</TD>\n"
                                 "<TD WIDTH=\"400\">L75</TD>\n"
                                 "</TR>\n"
                                 "</TABLE>\n"
                                 "</BODY>\n"
                                 "</HTML>\n";
    EXPECT_EQ(kanji::page::page_text({"data/a&b.lst", {}}, {5, 25}, numbered(100)), expected);
}

TEST(Page, FaceAttributeAndEmptyList)
{
    const auto dict = numbered(3);
    EXPECT_EQ(kanji::page::page_text({"t", {}}, {}, dict),
              "<HTML>\n<META http-equiv=Content-Type content=text/html;CHARSET=x-sjis>\n<TITLE>t</TITLE>\n"
              "<BODY>\n<TABLE BORDER=\"1\">\n</TABLE>\n</BODY>\n</HTML>\n");
    const auto with_face = kanji::page::page_text({"t", "MS \"Gothic\""}, {1}, dict);
    EXPECT_NE(with_face.find("<FONT SIZE=\"6\" FACE=\"MS &quot;Gothic&quot;\">\x90\x6C</FONT>"),
              std::string::npos);
    const auto empty_face = kanji::page::page_text({"t", ""}, {1}, dict);
    EXPECT_NE(empty_face.find("<FONT SIZE=\"6\" FACE=\"\">"), std::string::npos);
}

TEST(Page, RecordsPastTheEndAreEmptyAndLaterRowsUnaffected)
{
    const auto page = kanji::page::page_text({"t", {}}, {1945, 1, 1945}, numbered(5833));
    const std::string last =
        "<TD WIDTH=\"80\">L5833</TD>\n<TD WIDTH=\"200\"></TD>\n<TD WIDTH=\"400\"></TD>\n";
    const std::string first =
        "<TD WIDTH=\"80\">L1</TD>\n<TD WIDTH=\"200\">L2</TD>\n<TD WIDTH=\"400\">L3</TD>\n";
    const auto at = page.find(last);
    ASSERT_NE(at, std::string::npos);
    const auto then = page.find(first, at);
    ASSERT_NE(then, std::string::npos);
    EXPECT_NE(page.find(last, then), std::string::npos);
}

TEST(Page, CellsAreCleanedCutAtNulAndEscaped)
{
    const auto dict = kanji::hun::parse_dictionary("k\xE1v\xE9  \r\r\n<b>&amp;\na\0b\n"s);
    const auto page = kanji::page::page_text({"t", {}}, {1}, dict);
    EXPECT_NE(page.find("<TD WIDTH=\"80\">kave</TD>\n<TD WIDTH=\"200\">&lt;b&gt;&amp;amp;</TD>\n"
                        "<TD WIDTH=\"400\">a</TD>\n"),
              std::string::npos);
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(Page, NoDictionaryLeavesTheKanji)
{
    const auto page = kanji::page::page_text({"t", {}}, {480, 1534}, {});
    const std::string row =
        "<TR>\n<TD WIDTH=\"10\"><FONT SIZE=\"6\">\x97\xEF</FONT></TD>\n<TD WIDTH=\"80\"></TD>\n"
        "<TD WIDTH=\"200\"></TD>\n<TD WIDTH=\"400\"></TD>\n</TR>\n";
    EXPECT_NE(page.find(row + row), std::string::npos);
}

} // namespace
