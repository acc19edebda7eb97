// The messages: which language the user's settings select, the catalogue's
// lookup, and the bytes a message is written in.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "messages/catalogue.h"
#include "messages/messages.h"

namespace {

using kanji::messages::language;

// The language of LANGUAGE and the LC_MESSAGES locale, by glibc's rule.
TEST(Messages, LanguageOfTheSettings)
{
    struct row {
        const char* list;
        const char* locale;
        language expected;
    };
    const row rows[] = {
        {"", "hu_HU.UTF-8", language::hungarian},
        {"", "hu_HU", language::hungarian},
        {"", "hu", language::hungarian},
        {"", "hu_HU.ISO-8859-2@latin", language::hungarian},
        {"", "en_US.UTF-8", language::english},
        {"", "C", language::english},
        {"", "C.UTF-8", language::english},
        // LANGUAGE is ignored under the C locale, but not under C.UTF-8.
        {"hu", "C", language::english},
        {"hu", "POSIX", language::english},
        {"hu", "C.UTF-8", language::hungarian},
        {"hu_HU.UTF-8", "en_GB.UTF-8", language::hungarian},
        // Its first entry with a catalogue wins; English has none, "C" stops.
        {"de:hu", "en_US.UTF-8", language::hungarian},
        {"en:hu", "en_US.UTF-8", language::hungarian},
        {"C:hu", "hu_HU.UTF-8", language::english},
        {"de", "hu_HU.UTF-8", language::english},
        {"de:fr", "hu_HU.UTF-8", language::english},
        {":hu:", "en_US.UTF-8", language::hungarian},
    };
    for (const row& r : rows)
        EXPECT_EQ(kanji::messages::language_of(r.list, r.locale), r.expected) << r.list << " / " << r.locale;
}

class MessagesIn : public ::testing::Test {
protected:
    void TearDown() override { kanji::messages::use_settings({}); }
    static void use(language lang, const char* codeset, bool legacy = false)
    {
        kanji::messages::use_settings({lang, codeset, legacy});
    }
};

TEST_F(MessagesIn, LanguageAndPlaceholders)
{
    use(language::hungarian, "UTF-8");
    EXPECT_EQ(kanji::messages::tr("dictionary: none\n"), "szótár: nincs\n");
    // The translation puts the placeholders in its own order.
    EXPECT_EQ(kanji::messages::tr("{1}: the page of {2} new kanji, of the {3} in the text\n",
                                  {"a.htm", "619", "647"}),
              "a.htm: a szöveg 647 kandzsija közül 619 új kandzsi oldala\n");
    EXPECT_EQ(
        kanji::messages::tr_n("{1}: {2} card for Anki\n", "{1}: {2} cards for Anki\n", 1, {"c.txt", "1"}),
        "c.txt: 1 kártya az Ankihoz\n");
    // A message the catalogue lacks stays English, never empty.
    EXPECT_EQ(kanji::messages::tr("not in the catalogue {1}", {"x"}), "not in the catalogue x");

    use(language::english, "UTF-8");
    EXPECT_EQ(kanji::messages::tr("dictionary: none\n"), "dictionary: none\n");
    EXPECT_EQ(
        kanji::messages::tr_n("{1}: {2} card for Anki\n", "{1}: {2} cards for Anki\n", 1, {"c.txt", "1"}),
        "c.txt: 1 card for Anki\n");
    EXPECT_EQ(
        kanji::messages::tr_n("{1}: {2} card for Anki\n", "{1}: {2} cards for Anki\n", 0, {"c.txt", "0"}),
        "c.txt: 0 cards for Anki\n");
    // Only {1} to {9} with an argument are placeholders; the arguments are
    // put in as they are, braces and all.
    EXPECT_EQ(kanji::messages::tr("{0} {1} {2} {x} {12} {", {"{2}"}), "{0} {2} {2} {x} {12} {");
}

// The bytes of the usage line, the one message that is not ASCII in
// English, in each encoding (the expectations spelt out byte by byte).
TEST_F(MessagesIn, Encodings)
{
    const char* usage = "Használat: kanjicards <input.lst> <output.txt> [text.sjs]\n";
    struct row {
        language lang;
        const char* codeset;
        bool legacy;
        std::string expected;
    };
    const row rows[] = {
        {language::english, "ISO-8859-2", true,
         "Haszn\xE1lat: kanjicards <input.lst> <output.txt> [text.sjs]\n"},
        {language::english, "UTF-8", false,
         "Haszn\xC3\xA1lat: kanjicards <input.lst> <output.txt> [text.sjs]\n"},
        {language::hungarian, "UTF-8", false,
         "Haszn\xC3\xA1lat: kanjicards <bemenet.lst> <kimenet.txt> [sz\xC3\xB6veg.sjs]\n"},
        {language::hungarian, "ISO-8859-2", false,
         "Haszn\xE1lat: kanjicards <bemenet.lst> <kimenet.txt> [sz\xF6veg.sjs]\n"},
        {language::hungarian, "ISO-8859-1", false,
         "Haszn\xE1lat: kanjicards <bemenet.lst> <kimenet.txt> [sz\xF6veg.sjs]\n"},
        // Neither fits ASCII: the UTF-8, rather than nothing.
        {language::hungarian, "ANSI_X3.4-1968", false,
         "Haszn\xC3\xA1lat: kanjicards <input.lst> <output.txt> [text.sjs]\n"},
    };
    for (const row& r : rows) {
        use(r.lang, r.codeset, r.legacy);
        EXPECT_EQ(kanji::messages::tr(usage), r.expected) << r.codeset;
    }
    use(language::hungarian, "ISO-8859-1");
    EXPECT_EQ(kanji::messages::tr("{1}; looking for another dictionary", {"x"}),
              "x; a program m\xE1sik sz\xF3t\xE1rt keres");
    // ő is in Latin-2 but not in Latin-1: there the English stands in.
    EXPECT_EQ(kanji::messages::tr("cannot name the page to the browser"),
              "cannot name the page to the browser");
}

// Numbers as each language writes them: Hungarian groups from five digits
// with a no-break space, in the messages' codeset; English counts take
// commas from four, and other numbers stay plain.
TEST_F(MessagesIn, Numbers)
{
    struct row {
        language lang;
        const char* codeset;
        std::uint64_t n;
        const char* number;
        const char* count;
    };
    const row rows[] = {
        {language::hungarian, "UTF-8", 0, "0", "0"},
        {language::hungarian, "UTF-8", 1945, "1945", "1945"},
        {language::hungarian, "UTF-8", 9999, "9999", "9999"},
        {language::hungarian, "UTF-8", 10000,
         "10\xC2\xA0"
         "000",
         "10\xC2\xA0"
         "000"},
        {language::hungarian, "UTF-8", 1234567,
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567",
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567"},
        {language::hungarian, "ISO-8859-2", 12345,
         "12\xA0"
         "345",
         "12\xA0"
         "345"},
        // A codeset without the no-break space: a plain one.
        {language::hungarian, "ANSI_X3.4-1968", 12345, "12 345", "12 345"},
        {language::english, "UTF-8", 999, "999", "999"},
        {language::english, "UTF-8", 1945, "1945", "1,945"},
        {language::english, "ISO-8859-2", 1234567, "1234567", "1,234,567"},
    };
    for (const row& r : rows) {
        use(r.lang, r.codeset);
        EXPECT_EQ(kanji::messages::number(r.n), r.number) << r.n << " " << r.codeset;
        EXPECT_EQ(kanji::messages::count(r.n), r.count) << r.n << " " << r.codeset;
    }
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// msgfmt's catalogue in either byte order, and damaged ones, which must
// give no translation rather than read outside their bytes.
TEST(Catalogue, LookUp)
{
    for (const char* name : {"hu-little.mo", "hu-big.mo"}) {
        const std::string mo = file_bytes(std::string(KANJI_TEST_CATALOGUES) + "/" + name);
        ASSERT_FALSE(mo.empty()) << name;
        EXPECT_EQ(kanji::messages::look_up(mo, "dictionary: none\n").value_or("?"), "szótár: nincs\n")
            << name;
        EXPECT_EQ(kanji::messages::look_up(mo, "the count").value_or("?"), "a lista darabszáma") << name;
        EXPECT_EQ(kanji::messages::look_up(mo, "{1}: {2} card for Anki\n", 2).value_or("?"),
                  "{1}: {2} kártya az Ankihoz\n")
            << name;
        EXPECT_FALSE(kanji::messages::look_up(mo, "nonexistent"));
        EXPECT_FALSE(kanji::messages::look_up(mo, ""));                // the header is no message
        EXPECT_FALSE(kanji::messages::look_up(mo, "dictionary: non")); // a prefix of a message
        for (std::size_t size :
             {std::size_t{0}, std::size_t{19}, std::size_t{28}, mo.size() / 2, mo.size() - 1})
            (void)kanji::messages::look_up(std::string_view(mo).substr(0, size), "dictionary: none\n");
        std::string counted = mo;
        counted[8] = '\xFF'; // a count of entries far beyond the bytes, in either byte order
        counted[11] = '\x7F';
        EXPECT_FALSE(kanji::messages::look_up(counted, "dictionary: none\n")) << name;
    }
    EXPECT_TRUE(kanji::messages::hungarian_catalogue().size() > 28);
    EXPECT_EQ(
        kanji::messages::look_up(kanji::messages::hungarian_catalogue(), "dictionary: none\n").value_or("?"),
        "szótár: nincs\n");
}

} // namespace
