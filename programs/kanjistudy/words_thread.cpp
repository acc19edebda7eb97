/*
 * Sentences enter a queue of batches in the caller's order, reader threads take them from the
 * front, and finish() gathers the words in that same order. The mutex guards the queue, next_, the
 * idle count and the ended flag. A batch's words are filled outside the lock, because one thread
 * owns a batch once it is taken, and finish() reads them only after joining.
 */
#include "kanjistudy/words_thread.h"

#include <algorithm>

#include "words/mapped_pages.h"

namespace kanji::kanjistudy {

words_thread::words_thread(std::string dictionary, unsigned readers)
    : tagger_(std::move(dictionary)), readers_(std::max(readers, 1u))
{
}

words_thread::~words_thread()
{
    finish();
}

unsigned words_thread::default_readers()
{
    const unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 for unknown, which like 1 gives one reader; 4 gives
    // three and 16 gives four.
    return std::clamp(threads > 1 ? threads - 1 : 1u, 1u, 4u);
}

void words_thread::take(std::span<const std::string> sentences_html)
{
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& sentence : sentences_html) {
            // A batch no thread has taken yet may still grow.
            if (next_ < batches_.size() &&
                kanji::cards::same_sentence(batches_.back()->sentences.back(), sentence))
                batches_.back()->sentences.push_back(sentence);
            else {
                // A repeated sentence comes here too if its batch is already taken, since the
                // reader walks that vector without the lock.
                batches_.push_back(std::make_unique<batch>());
                batches_.back()->sentences.push_back(sentence);
            }
        }
        wake = idle_ > 0;
    }
    start();
    // One thread woken, which wakes the next if there is more: waking a
    // thread costs the waker more than its share of a block's pass.
    if (wake)
        more_.notify_one();
}

void words_thread::start()
{
    if (!first_.joinable())
        first_ = std::thread(&words_thread::first_reader, this);
}

std::vector<kanji::cards::sentence_words> words_thread::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    more_.notify_all();
    // Joining first_ is enough, as it joins the others before it ends. A second call, as from the
    // destructor, finds no thread and no batches and returns an empty list.
    if (first_.joinable())
        first_.join();
    std::vector<kanji::cards::sentence_words> words;
    for (const auto& b : batches_)
        for (auto& w : b->words)
            words.push_back(std::move(w));
    batches_.clear();
    next_ = 0;
    return words;
}

void words_thread::first_reader()
{
    // Without MeCab every sentence's words are empty, read by this thread
    // alone.
    std::vector<std::unique_ptr<kanji::words::tagger>> taggers;
    if (tagger_.open()) {
        if (readers_ > 1)
            kanji::words::map_in_files_of(tagger_.place());
        // The taggers are all made before another thread starts, and their vector outlives the
        // joins below, so the raw pointers stay valid.
        for (unsigned i = 1; i < readers_; ++i)
            taggers.push_back(tagger_.another());
    }
    for (auto& t : taggers)
        others_.emplace_back([this, t = t.get()] { read(*t); });
    read(tagger_);
    for (std::thread& other : others_)
        other.join();
    others_.clear();
}

void words_thread::read(kanji::words::tagger& tagger)
{
    kanji::cards::sentence_reader reader(tagger);
    for (;;) {
        batch* b;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++idle_;
            more_.wait(lock, [this] { return next_ < batches_.size() || ended_; });
            --idle_;
            // The wait ends with nothing left only once ended_ is set, so batches queued before
            // finish() are still read.
            if (next_ == batches_.size())
                return;
            // The batch lives on the heap, so the pointer holds while take() grows batches_.
            b = batches_[next_++].get();
            if (next_ < batches_.size() && idle_ > 0)
                more_.notify_one();
        }
        for (const std::string& sentence : b->sentences)
            b->words.push_back(reader.read(sentence));
    }
}

} // namespace kanji::kanjistudy
