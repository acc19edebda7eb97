#include "words/tagger.h"

#include <cstdlib>

#include <mecab.h>

namespace kanji::words {

namespace {

// The fields of MeCab's feature, comma-separated as its dictionary's CSV
// has them, a field in double quotes where it holds a comma.
std::vector<std::string_view> feature_fields(std::string_view feature)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at <= feature.size()) {
        std::size_t end;
        if (at < feature.size() && feature[at] == '"') {
            const std::size_t close = feature.find('"', at + 1);
            end = close == std::string_view::npos ? feature.size() : feature.find(',', close);
            fields.push_back(
                feature.substr(at + 1, (close == std::string_view::npos ? feature.size() : close) - at - 1));
        } else {
            end = feature.find(',', at);
            fields.push_back(feature.substr(at, end == std::string_view::npos ? end : end - at));
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return fields;
}

// A field of the IPA dictionary's feature, "" for its "*" (none).
std::string field_of(const std::vector<std::string_view>& fields, std::size_t i)
{
    if (i >= fields.size() || fields[i] == "*")
        return {};
    return std::string(fields[i]);
}

bool is_utf8(std::string_view charset)
{
    std::string name;
    for (const char c : charset)
        if (c != '-' && c != '_')
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name == "utf8";
}

} // namespace

// The dictionary, mapped once, and MeCab's tagger over it, whose parse of a
// lattice may run on several threads at once, a lattice to each.
struct model::mecab {
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;

    ~mecab()
    {
        if (tagger != nullptr)
            mecab_destroy(tagger);
        if (model != nullptr)
            mecab_model_destroy(model);
    }
};

struct reader::own_lattice {
    mecab_lattice_t* lattice = nullptr;

    ~own_lattice()
    {
        if (lattice != nullptr)
            mecab_lattice_destroy(lattice);
    }
};

model::model(std::string dictionary) : dictionary_(std::move(dictionary)) {}

model::~model() = default;

bool model::open()
{
    if (tried_)
        return mecab_ != nullptr;
    tried_ = true;
    // Given a folder, its dicrc serves as MeCab's configuration too, so
    // that no mecabrc need be installed; the arguments are passed one by
    // one, since MeCab's one-string form splits a path at its spaces.
    std::string program = "mecab";
    std::string rc_option = "-r";
    std::string rc = dictionary_ + "/dicrc";
    std::string dic_option = "-d";
    std::vector<char*> argv{program.data()};
    // MECABRC, MeCab's own way to name its configuration, names it here
    // too, over the folder.
    if (!dictionary_.empty() && std::getenv("MECABRC") == nullptr) {
        argv.push_back(rc_option.data());
        argv.push_back(rc.data());
        argv.push_back(dic_option.data());
        argv.push_back(dictionary_.data());
    }
    argv.push_back(nullptr);
    auto m = std::make_unique<mecab>();
    m->model = mecab_model_new(static_cast<int>(argv.size() - 1), argv.data());
    if (m->model == nullptr)
        return false;
    const mecab_dictionary_info_t* info = mecab_model_dictionary_info(m->model);
    // Its words are matched byte for byte against the sentence's UTF-8.
    if (info == nullptr || info->charset == nullptr || !is_utf8(info->charset))
        return false;
    m->tagger = mecab_model_new_tagger(m->model);
    if (m->tagger == nullptr)
        return false;
    std::string_view file = info->filename != nullptr ? info->filename : "";
    const std::size_t slash = file.find_last_of("/\\");
    place_ = std::string(slash == std::string_view::npos ? std::string_view(".") : file.substr(0, slash));
    mecab_ = std::move(m);
    return true;
}

reader::reader(const model& m) : mecab_(m.mecab_.get()), lattice_(std::make_unique<own_lattice>())
{
    if (mecab_ != nullptr)
        lattice_->lattice = mecab_model_new_lattice(mecab_->model);
}

reader::~reader() = default;

std::vector<word> reader::words(std::string_view sentence)
{
    std::vector<word> out;
    mecab_lattice_t* const l = lattice_->lattice;
    if (l == nullptr || sentence.empty())
        return out;
    mecab_lattice_set_sentence2(l, sentence.data(), sentence.size());
    if (mecab_parse_lattice(mecab_->tagger, l) == 0)
        return out;
    const char* start = mecab_lattice_get_sentence(l);
    for (const mecab_node_t* node = mecab_lattice_get_bos_node(l); node != nullptr; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0)
            continue;
        word w;
        w.begin = static_cast<std::size_t>(node->surface - start);
        w.end = w.begin + node->length;
        // The IPA dictionary's feature: part of speech and its three
        // subdivisions, conjugation type and form, dictionary form, reading,
        // pronunciation.
        const std::vector<std::string_view> f = feature_fields(node->feature != nullptr ? node->feature : "");
        w.conjugation = field_of(f, 4);
        w.base = field_of(f, 6);
        w.reading = field_of(f, 7);
        out.push_back(std::move(w));
    }
    return out;
}

} // namespace kanji::words
