// The pages of a dictionary's files that MeCab maps, made present in the
// process at once. MeCab maps its dictionary and reads it where each
// sentence leads, so that its pages come in one fault at a time, taken by
// every thread that reads, and on a virtual machine each fault is dear:
// over the manual pages' sentences, one call that maps them all before the
// threads start took a quarter of kanjistudy's processor time off. Where a
// file is not in memory yet it is first read in pieces of 2 MiB, which every
// mapping of it then takes whole, one fault a piece.
#pragma once

#include <string>

namespace kanji::words {

// Every mapping of the process of a file in folder (as MeCab's dictionary
// info names it); nothing where the system has no such call (before Linux
// 5.14, or elsewhere), where the pages come as they are read.
void map_in_files_of(const std::string& folder);

} // namespace kanji::words
