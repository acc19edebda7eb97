// The facts of each table kanji for the page: the kanji, its grade, old
// JLPT level and frequency rank and its readings in kana from KANJIDIC,
// its meaning from the dictionary (kanji.hun: Hungarian where it was built
// with the Hungarian meanings), else KANJIDIC's English. Without KANJIDIC the readings are the
// dictionary's romanized ones and there is nothing to group by.
#pragma once

#include <vector>

#include "encodings/system_code.h"
#include "hun/hun.h"
#include "kanjidic_file/kanjidic.h"
#include "kanjiprogress/progress_page.h"

namespace kanji::kanjiprogress {

// By position - 1; kanjidic may be null.
std::vector<kanji_facts> facts_of(const kanji::kanjidic_file::kanjidic* kanjidic,
                                  const kanji::hun::dictionary& dict,
                                  kanji::encodings::system_decoder& decoder);

} // namespace kanji::kanjiprogress
