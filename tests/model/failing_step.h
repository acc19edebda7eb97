// One step of an output file made to fail with one errno value, on one of
// its calls, for as long as the value lives: what a failed step leaves is
// what the tests look at.
#pragma once

#include "fileio/output_faults.h"

namespace kanjitest {

class failing_step {
public:
    failing_step(kanji::fileio::output_step step, int call, int error)
    {
        step_ = step;
        call_ = call;
        error_ = error;
        calls_ = 0;
        kanji::fileio::set_output_fault(fail);
    }
    failing_step(const failing_step&) = delete;
    failing_step& operator=(const failing_step&) = delete;
    ~failing_step() { kanji::fileio::set_output_fault(nullptr); }

private:
    static int fail(kanji::fileio::output_step step)
    {
        return step == step_ && ++calls_ == call_ ? error_ : 0;
    }

    static inline kanji::fileio::output_step step_ = kanji::fileio::output_step::open;
    static inline int call_ = 1;
    static inline int error_ = 0;
    static inline int calls_ = 0;
};

} // namespace kanjitest
