#include "words_thread.h"

namespace kanjistudy {

words_thread::words_thread(std::string dictionary) : tagger_(std::move(dictionary)) {}

words_thread::~words_thread()
{
    finish();
}

void words_thread::take(std::string sentence_html)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(sentence_html));
    }
    if (!thread_.joinable())
        thread_ = std::thread(&words_thread::run, this);
    more_.notify_one();
}

std::vector<kanjicards::sentence_words> words_thread::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    more_.notify_one();
    if (thread_.joinable())
        thread_.join();
    return std::move(words_);
}

void words_thread::run()
{
    kanjicards::sentence_reader reader(tagger_);
    for (;;) {
        std::string sentence;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            more_.wait(lock, [this] { return !waiting_.empty() || ended_; });
            if (waiting_.empty())
                return;
            sentence = std::move(waiting_.front());
            waiting_.pop_front();
        }
        words_.push_back(reader.read(sentence));
    }
}

} // namespace kanjistudy
