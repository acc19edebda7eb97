/*
 * Builds the whole dictionary in memory: KANJIDIC is read and must cover every table position
 * before its entries become lines, and the own dictionaries are then laid over those lines in
 * turn.
 */
#include "hun_build/build.h"

#include "hun/hun.h"
#include "hun_build/records.h"
#include "kanjidic_file/kanjidic.h"

namespace kanji::hun_build {

std::optional<build_failure> build_lines(const std::string& kanjidic_path,
                                         const std::vector<std::string>& own_paths,
                                         std::vector<std::string>& lines)
{
    kanjidic_file::kanjidic dic;
    if (auto reason = kanjidic_file::read_kanjidic(kanjidic_path, dic); !reason.empty())
        return build_failure{kanjidic_path, reason};
    if (const int lacking = dic.lacking(); lacking > 0)
        return build_failure{kanjidic_path, kanjidic_file::lacking_reason(lacking)};
    lines = dictionary_lines(dic);
    // The lines are already filled here, so a failure below leaves them only partly overlaid; they
    // are complete only when std::nullopt comes back.
    for (const std::string& own_path : own_paths) {
        kanji::hun::dictionary own;
        if (auto reason = kanji::hun::read_dictionary(own_path, own); !reason.empty())
            return build_failure{own_path, reason};
        apply_own(lines, own);
    }
    return std::nullopt;
}

} // namespace kanji::hun_build
