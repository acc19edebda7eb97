// The words of a sentence as MeCab reads it with its dictionary: where each
// word is in the sentence, its dictionary form and its reading there.
//
// Two parts, as MeCab's own interface has them: the dictionary's model,
// opened once and shared, and readers over it, each with a lattice of its
// own, so that several threads may read sentences at once, a reader each.
// The dictionary's files are mapped, not read: a run pays for the pages its
// sentences lead to.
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

// MeCab's model of its dictionary, opened at the first call of open(), so
// that a run with no sentence to read never maps the dictionary.
class model {
public:
    // dictionary: the folder of MeCab's compiled dictionary, or empty for
    // the one MeCab's own configuration names: ~/.mecabrc, else the file
    // that the variable MECABRC names, else Debian's /etc/mecabrc. Where
    // MECABRC is set it is used in place of the folder as well.
    explicit model(std::string dictionary = {});
    ~model();
    model(const model&) = delete;
    model& operator=(const model&) = delete;

    // Opens MeCab at the first call; whether it and a UTF-8 dictionary are
    // there.
    bool open();
    // Whether open() was called; the dictionary's folder, once open.
    bool tried() const { return tried_; }
    const std::string& place() const { return place_; }

private:
    friend class reader;
    struct mecab;
    std::string dictionary_;
    bool tried_ = false;
    std::string place_;
    std::unique_ptr<mecab> mecab_;
};

// A reader of sentences over a model, with a lattice of its own: one
// thread's. It finds no words where the model could not be opened.
class reader {
public:
    // The model stays open, and outlives the reader.
    explicit reader(const model& m);
    ~reader();
    reader(const reader&) = delete;
    reader& operator=(const reader&) = delete;

    // The words of a sentence of UTF-8 text, in order. The spaces between
    // words belong to none.
    std::vector<word> words(std::string_view sentence);

private:
    const model::mecab* mecab_;
    struct own_lattice;
    std::unique_ptr<own_lattice> lattice_;
};

} // namespace kanji::words
