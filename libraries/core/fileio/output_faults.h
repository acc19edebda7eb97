// For tests: failures made to happen at each step of an output file, which
// no disk gives on demand, so that each step's failure is seen to leave the
// old file as it was and no temporary file behind. The programs never set
// it; each step then costs one test of a null pointer.
#pragma once

namespace kanji::fileio {

enum class output_step { open, write, sync, close, rename };

// Returns the errno value that the step fails with, or 0 for none.
using output_fault = int (*)(output_step step);

// Sets the fault (nullptr: none) for the rest of the process.
void set_output_fault(output_fault fault);

} // namespace kanji::fileio
