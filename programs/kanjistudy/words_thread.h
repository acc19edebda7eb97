// MeCab over the sentences of a text's first appearances, on threads of
// their own, as the text's one pass finds them: the words are read while the
// rest of the text is, and the dictionaries after it. MeCab takes longer
// over a text's sentences than the rest of the run, so that one thread
// reading them would keep the run waiting; the dictionary is opened once
// and shared by the threads, each reading with a lattice of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "cards/sentence_words.h"
#include "words/tagger.h"

namespace kanji::kanjistudy {

class words_thread {
public:
    // dictionary: as for kanji::words::tagger; readers: how many threads read
    // the sentences, at least one.
    explicit words_thread(std::string dictionary, unsigned readers = default_readers());
    ~words_thread();
    words_thread(const words_thread&) = delete;
    words_thread& operator=(const words_thread&) = delete;

    // Starts a thread, which opens MeCab and then starts the others, if
    // none is started yet.
    void start();
    // The next sentences, in the order of the scan's records; the first
    // start the threads, where start() did not.
    void take(std::span<const std::string> sentences_html);
    // Waits for the words of every sentence taken, by record.
    std::vector<kanji::cards::sentence_words> finish();
    // Once finished: whether MeCab was opened, and its dictionary.
    const kanji::words::tagger& tagger() const { return tagger_; }

    // The processor's threads but the one the rest of the run keeps busy,
    // at most four: beyond them the sentences come faster than the text's
    // pass finds them.
    static unsigned default_readers();

private:
    // Sentences taken one after another, read by one thread: those of kanji
    // met first in one sentence go together, so that it is read once.
    struct batch {
        std::vector<std::string> sentences;
        std::vector<kanji::cards::sentence_words> words;
    };

    void first_reader();
    void read(kanji::words::tagger& tagger);

    kanji::words::tagger tagger_;
    unsigned readers_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<std::unique_ptr<batch>> batches_;
    // The first batch no thread has taken yet; how many threads wait for
    // one.
    std::size_t next_ = 0;
    unsigned idle_ = 0;
    bool ended_ = false;
    std::thread first_;
    // Started and joined by the first thread, once MeCab is open.
    std::vector<std::thread> others_;
};

} // namespace kanji::kanjistudy
