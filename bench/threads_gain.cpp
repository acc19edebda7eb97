// What the threads of kanjistudy's two parallel parts give, in this
// process: MeCab's readers over the cards' sentences of a text, and the
// package's deflate of a collection's bytes, each at one thread and at the
// processors the process may use, in turn; medians in ms. The run_bench.py
// words bench prints them beside kanjistudy's times: a part stays parallel
// only where its figure shows the threads pay.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cards/sentence_words.h"
#include "cpu/processors.h"
#include "encodings/system_code.h"
#include "package/zip_file.h"
#include "pass/text_pass.h"
#include "words/tagger.h"

namespace {

double ms_of(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times one(threads) at 1 and at `many` threads, in turn; prints the line.
void in_turn(const char* what, unsigned many, int rounds, const std::function<void(unsigned)>& one)
{
    std::vector<double> alone;
    std::vector<double> together;
    one(1);
    for (int i = 0; i < rounds; ++i) {
        alone.push_back(ms_of([&] { one(1); }));
        together.push_back(ms_of([&] { one(many); }));
    }
    std::printf("  %-40s 1 thread %7.2f ms, %2u threads %7.2f ms, ratio %.2f\n", what, median(alone), many,
                median(together), median(together) / median(alone));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kanji_threads_gain TEXT COLLECTION [ROUNDS]\n");
        return 255;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    const unsigned many = kanji::cpu::processors();
    kanji::encodings::system_decoder decoder;
    if (!decoder.open().empty())
        return 1;
    kanji::pass::text_kanji text;
    if (auto reason = kanji::pass::read_text(argv[1], &decoder, text)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reason->c_str());
        return 1;
    }
    kanji::words::model model;
    if (!model.open()) {
        std::fprintf(stderr, "no MeCab dictionary\n");
        return 1;
    }
    in_turn("MeCab's readers, every kanji's sentence", many, rounds, [&](unsigned threads) {
        (void)kanji::cards::words_by_position(model, text.positions, text.sentences, threads);
    });
    std::ifstream in(argv[2], std::ios::binary);
    const std::string collection((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        return 1;
    in_turn("the package's deflate", many, rounds, [&](unsigned threads) {
        std::string zip;
        (void)kanji::package::zip_bytes({{"collection.anki2", collection}, {"media", "{}"}}, zip, nullptr,
                                        threads);
    });
    return 0;
}
