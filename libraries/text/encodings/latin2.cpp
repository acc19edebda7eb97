#include "encodings/latin2.h"

namespace kanji::encodings {

// Bytes 0x80-0x9F as Windows-1250 reads them (ISO 8859-2 has only control
// characters there; "--" marks the five bytes Windows-1250 leaves
// undefined), 0xA0-0xFF as ISO 8859-2, which Windows-1250 shares for every
// Hungarian letter. Each code stands beside its byte and its character.
const std::array<std::uint16_t, 128> latin2_upper = {
    /* 80 € */ 0x20AC,    /* 81 -- */ 0xFFFD,  /* 82 ‚ */ 0x201A, /* 83 -- */ 0xFFFD,
    /* 84 „ */ 0x201E,    /* 85 … */ 0x2026,   /* 86 † */ 0x2020, /* 87 ‡ */ 0x2021,
    /* 88 -- */ 0xFFFD,   /* 89 ‰ */ 0x2030,   /* 8A Š */ 0x0160, /* 8B ‹ */ 0x2039,
    /* 8C Ś */ 0x015A,    /* 8D Ť */ 0x0164,   /* 8E Ž */ 0x017D, /* 8F Ź */ 0x0179,
    /* 90 -- */ 0xFFFD,   /* 91 ‘ */ 0x2018,   /* 92 ’ */ 0x2019, /* 93 “ */ 0x201C,
    /* 94 ” */ 0x201D,    /* 95 • */ 0x2022,   /* 96 – */ 0x2013, /* 97 — */ 0x2014,
    /* 98 -- */ 0xFFFD,   /* 99 ™ */ 0x2122,   /* 9A š */ 0x0161, /* 9B › */ 0x203A,
    /* 9C ś */ 0x015B,    /* 9D ť */ 0x0165,   /* 9E ž */ 0x017E, /* 9F ź */ 0x017A,
    /* A0 NBSP */ 0x00A0, /* A1 Ą */ 0x0104,   /* A2 ˘ */ 0x02D8, /* A3 Ł */ 0x0141,
    /* A4 ¤ */ 0x00A4,    /* A5 Ľ */ 0x013D,   /* A6 Ś */ 0x015A, /* A7 § */ 0x00A7,
    /* A8 ¨ */ 0x00A8,    /* A9 Š */ 0x0160,   /* AA Ş */ 0x015E, /* AB Ť */ 0x0164,
    /* AC Ź */ 0x0179,    /* AD SHY */ 0x00AD, /* AE Ž */ 0x017D, /* AF Ż */ 0x017B,
    /* B0 ° */ 0x00B0,    /* B1 ą */ 0x0105,   /* B2 ˛ */ 0x02DB, /* B3 ł */ 0x0142,
    /* B4 ´ */ 0x00B4,    /* B5 ľ */ 0x013E,   /* B6 ś */ 0x015B, /* B7 ˇ */ 0x02C7,
    /* B8 ¸ */ 0x00B8,    /* B9 š */ 0x0161,   /* BA ş */ 0x015F, /* BB ť */ 0x0165,
    /* BC ź */ 0x017A,    /* BD ˝ */ 0x02DD,   /* BE ž */ 0x017E, /* BF ż */ 0x017C,
    /* C0 Ŕ */ 0x0154,    /* C1 Á */ 0x00C1,   /* C2 Â */ 0x00C2, /* C3 Ă */ 0x0102,
    /* C4 Ä */ 0x00C4,    /* C5 Ĺ */ 0x0139,   /* C6 Ć */ 0x0106, /* C7 Ç */ 0x00C7,
    /* C8 Č */ 0x010C,    /* C9 É */ 0x00C9,   /* CA Ę */ 0x0118, /* CB Ë */ 0x00CB,
    /* CC Ě */ 0x011A,    /* CD Í */ 0x00CD,   /* CE Î */ 0x00CE, /* CF Ď */ 0x010E,
    /* D0 Đ */ 0x0110,    /* D1 Ń */ 0x0143,   /* D2 Ň */ 0x0147, /* D3 Ó */ 0x00D3,
    /* D4 Ô */ 0x00D4,    /* D5 Ő */ 0x0150,   /* D6 Ö */ 0x00D6, /* D7 × */ 0x00D7,
    /* D8 Ř */ 0x0158,    /* D9 Ů */ 0x016E,   /* DA Ú */ 0x00DA, /* DB Ű */ 0x0170,
    /* DC Ü */ 0x00DC,    /* DD Ý */ 0x00DD,   /* DE Ţ */ 0x0162, /* DF ß */ 0x00DF,
    /* E0 ŕ */ 0x0155,    /* E1 á */ 0x00E1,   /* E2 â */ 0x00E2, /* E3 ă */ 0x0103,
    /* E4 ä */ 0x00E4,    /* E5 ĺ */ 0x013A,   /* E6 ć */ 0x0107, /* E7 ç */ 0x00E7,
    /* E8 č */ 0x010D,    /* E9 é */ 0x00E9,   /* EA ę */ 0x0119, /* EB ë */ 0x00EB,
    /* EC ě */ 0x011B,    /* ED í */ 0x00ED,   /* EE î */ 0x00EE, /* EF ď */ 0x010F,
    /* F0 đ */ 0x0111,    /* F1 ń */ 0x0144,   /* F2 ň */ 0x0148, /* F3 ó */ 0x00F3,
    /* F4 ô */ 0x00F4,    /* F5 ő */ 0x0151,   /* F6 ö */ 0x00F6, /* F7 ÷ */ 0x00F7,
    /* F8 ř */ 0x0159,    /* F9 ů */ 0x016F,   /* FA ú */ 0x00FA, /* FB ű */ 0x0171,
    /* FC ü */ 0x00FC,    /* FD ý */ 0x00FD,   /* FE ţ */ 0x0163, /* FF ˙ */ 0x02D9,
};

} // namespace kanji::encodings
