// The words of a sentence as MeCab reads it with its dictionary: where each
// word is in the sentence, its dictionary form and its reading there.
//
// MeCab is opened once, on the first sentence, so that a run with no
// sentence to read never maps the dictionary; its dictionary's files are
// mapped, not read, so that a run pays for the pages it touches.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::words {

// A word of a sentence. MeCab gives a word's reading in katakana as its
// dictionary spells it; a word it does not know has none.
struct word {
    // The word's bytes in the sentence: [begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;
    // Its dictionary form (返す for 返し), empty where the dictionary has
    // none; its reading in the sentence, in katakana, empty where unknown.
    std::string base;
    std::string reading;
    // Its conjugation type (五段・サ行, カ変・来ル, ...), or empty.
    std::string conjugation;
};

class tagger {
public:
    // dictionary: the folder of MeCab's compiled dictionary, or empty for
    // the one MeCab's own configuration names: ~/.mecabrc, else the file
    // that the variable MECABRC names, else Debian's /etc/mecabrc. Where
    // MECABRC is set it is used in place of the folder as well.
    explicit tagger(std::string dictionary = {});
    ~tagger();
    // Another tagger over this one's dictionary, once it is open, with a
    // lattice of its own: MeCab reads sentences with taggers of one
    // dictionary on several threads at once, each thread its own tagger.
    // Where this one could not be opened, the other cannot either.
    std::unique_ptr<tagger> another();
    tagger(const tagger&) = delete;
    tagger& operator=(const tagger&) = delete;

    // Opens MeCab at the first call; whether it and a UTF-8 dictionary are
    // there.
    bool open();
    // Whether open() was called.
    bool tried() const { return tried_; }
    // The dictionary's folder, once open.
    const std::string& place() const { return place_; }

    // The words of a sentence of UTF-8 text, in order; none where MeCab
    // cannot be opened. The spaces between words belong to none.
    std::vector<word> words(std::string_view sentence);

private:
    struct shared_model;
    struct mecab;
    std::string dictionary_;
    bool tried_ = false;
    std::string place_;
    std::shared_ptr<const shared_model> model_;
    std::unique_ptr<mecab> mecab_;
};

} // namespace kanji::words
