#include "scan/lookup.h"

#include <cstdlib>

#include "table/kanji_table.h"

namespace kanji::scan {

const code_lookup& lookup()
{
    static const code_lookup table = [] {
        code_lookup l;
        // Backwards, so that each code keeps its lowest position.
        for (int p = kanji::table::kanji_count; p >= 1; --p) {
            const unsigned char lead = kanji::table::lead_byte(p);
            const unsigned char trail = kanji::table::trail_byte(p);
            // A table edit that left the region would make every lookup
            // here wrong: stop at once rather than scan by it.
            if (!in_kanji_region(lead, trail))
                std::abort();
            l.first[(lead - kanji_lead_low) * 256u + trail] = static_cast<std::uint16_t>(p);
            l.all_live[live_byte(lead, trail)] |= live_bit(trail);
        }
        return l;
    }();
    return table;
}

} // namespace kanji::scan
