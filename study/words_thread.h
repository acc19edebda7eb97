// MeCab over the sentences of a text's first appearances, on a thread of
// its own, as the text's one pass finds them: the words are read while the
// rest of the text is, and the dictionaries after it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sentence_words.h"
#include "tagger.h"

namespace kanjistudy {

class words_thread {
public:
    // dictionary: as for kanjiwords::tagger.
    explicit words_thread(std::string dictionary);
    ~words_thread();
    words_thread(const words_thread&) = delete;
    words_thread& operator=(const words_thread&) = delete;

    // The next sentence, in the order of the scan's records. The first
    // starts the thread, which opens MeCab: a text without kanji does
    // neither.
    void take(std::string sentence_html);
    // Waits for the words of every sentence taken, by record.
    std::vector<kanjicards::sentence_words> finish();
    // Once finished: whether MeCab was opened, and its dictionary.
    const kanjiwords::tagger& tagger() const { return tagger_; }

private:
    void run();

    kanjiwords::tagger tagger_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::string> waiting_;
    bool ended_ = false;
    std::vector<kanjicards::sentence_words> words_;
    std::thread thread_;
};

} // namespace kanjistudy
