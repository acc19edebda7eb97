// The table of forms.h, one character a line: the code, then the character it
// is for and the character the code stands for, so that each line can be
// checked against any code page 932 chart.
#include "encodings/forms.h"

namespace kanji::encodings {

// clang-format off
const std::array<std::uint16_t, 94> full_width_ascii = {
    0x8149, // ! ！
    0xFA57, // " ＂ (an IBM extension of code page 932: JIS X 0208 has no such form)
    0x8194, // # ＃
    0x8190, // $ ＄
    0x8193, // % ％
    0x8195, // & ＆
    0xFA56, // ' ＇ (an IBM extension of code page 932: JIS X 0208 has no such form)
    0x8169, // ( （
    0x816A, // ) ）
    0x8196, // * ＊
    0x817B, // + ＋
    0x8143, // , ，
    0x817C, // - － (the code of the minus sign − in JIS)
    0x8144, // . ．
    0x815E, // / ／
    0x824F, // 0 ０
    0x8250, // 1 １
    0x8251, // 2 ２
    0x8252, // 3 ３
    0x8253, // 4 ４
    0x8254, // 5 ５
    0x8255, // 6 ６
    0x8256, // 7 ７
    0x8257, // 8 ８
    0x8258, // 9 ９
    0x8146, // : ：
    0x8147, // ; ；
    0x8183, // < ＜
    0x8181, // = ＝
    0x8184, // > ＞
    0x8148, // ? ？
    0x8197, // @ ＠
    0x8260, // A Ａ
    0x8261, // B Ｂ
    0x8262, // C Ｃ
    0x8263, // D Ｄ
    0x8264, // E Ｅ
    0x8265, // F Ｆ
    0x8266, // G Ｇ
    0x8267, // H Ｈ
    0x8268, // I Ｉ
    0x8269, // J Ｊ
    0x826A, // K Ｋ
    0x826B, // L Ｌ
    0x826C, // M Ｍ
    0x826D, // N Ｎ
    0x826E, // O Ｏ
    0x826F, // P Ｐ
    0x8270, // Q Ｑ
    0x8271, // R Ｒ
    0x8272, // S Ｓ
    0x8273, // T Ｔ
    0x8274, // U Ｕ
    0x8275, // V Ｖ
    0x8276, // W Ｗ
    0x8277, // X Ｘ
    0x8278, // Y Ｙ
    0x8279, // Z Ｚ
    0x816D, // [ ［
    0x815F, // \ ＼
    0x816E, // ] ］
    0x814F, // ^ ＾
    0x8151, // _ ＿
    0x814D, // ` ｀
    0x8281, // a ａ
    0x8282, // b ｂ
    0x8283, // c ｃ
    0x8284, // d ｄ
    0x8285, // e ｅ
    0x8286, // f ｆ
    0x8287, // g ｇ
    0x8288, // h ｈ
    0x8289, // i ｉ
    0x828A, // j ｊ
    0x828B, // k ｋ
    0x828C, // l ｌ
    0x828D, // m ｍ
    0x828E, // n ｎ
    0x828F, // o ｏ
    0x8290, // p ｐ
    0x8291, // q ｑ
    0x8292, // r ｒ
    0x8293, // s ｓ
    0x8294, // t ｔ
    0x8295, // u ｕ
    0x8296, // v ｖ
    0x8297, // w ｗ
    0x8298, // x ｘ
    0x8299, // y ｙ
    0x829A, // z ｚ
    0x816F, // { ｛
    0x8162, // | ｜
    0x8170, // } ｝
    0x8160, // ~ ～ (the code of the wave dash 〜 in JIS)
};

const std::array<std::uint16_t, 63> full_width_kana = {
    0x8142, // ｡ 。
    0x8175, // ｢ 「
    0x8176, // ｣ 」
    0x8141, // ､ 、
    0x8145, // ･ ・
    0x8392, // ｦ ヲ
    0x8340, // ｧ ァ
    0x8342, // ｨ ィ
    0x8344, // ｩ ゥ
    0x8346, // ｪ ェ
    0x8348, // ｫ ォ
    0x8383, // ｬ ャ
    0x8385, // ｭ ュ
    0x8387, // ｮ ョ
    0x8362, // ｯ ッ
    0x815B, // ｰ ー
    0x8341, // ｱ ア
    0x8343, // ｲ イ
    0x8345, // ｳ ウ
    0x8347, // ｴ エ
    0x8349, // ｵ オ
    0x834A, // ｶ カ
    0x834C, // ｷ キ
    0x834E, // ｸ ク
    0x8350, // ｹ ケ
    0x8352, // ｺ コ
    0x8354, // ｻ サ
    0x8356, // ｼ シ
    0x8358, // ｽ ス
    0x835A, // ｾ セ
    0x835C, // ｿ ソ
    0x835E, // ﾀ タ
    0x8360, // ﾁ チ
    0x8363, // ﾂ ツ
    0x8365, // ﾃ テ
    0x8367, // ﾄ ト
    0x8369, // ﾅ ナ
    0x836A, // ﾆ ニ
    0x836B, // ﾇ ヌ
    0x836C, // ﾈ ネ
    0x836D, // ﾉ ノ
    0x836E, // ﾊ ハ
    0x8371, // ﾋ ヒ
    0x8374, // ﾌ フ
    0x8377, // ﾍ ヘ
    0x837A, // ﾎ ホ
    0x837D, // ﾏ マ
    0x837E, // ﾐ ミ
    0x8380, // ﾑ ム
    0x8381, // ﾒ メ
    0x8382, // ﾓ モ
    0x8384, // ﾔ ヤ
    0x8386, // ﾕ ユ
    0x8388, // ﾖ ヨ
    0x8389, // ﾗ ラ
    0x838A, // ﾘ リ
    0x838B, // ﾙ ル
    0x838C, // ﾚ レ
    0x838D, // ﾛ ロ
    0x838F, // ﾜ ワ
    0x8393, // ﾝ ン
    0x814A, // ﾞ ゛
    0x814B, // ﾟ ゜
};

const std::array<voiced_kana, 43> voiced_kana_forms = {{
    {0x82A9, 0x82AA, 0}, // か が
    {0x82AB, 0x82AC, 0}, // き ぎ
    {0x82AD, 0x82AE, 0}, // く ぐ
    {0x82AF, 0x82B0, 0}, // け げ
    {0x82B1, 0x82B2, 0}, // こ ご
    {0x82B3, 0x82B4, 0}, // さ ざ
    {0x82B5, 0x82B6, 0}, // し じ
    {0x82B7, 0x82B8, 0}, // す ず
    {0x82B9, 0x82BA, 0}, // せ ぜ
    {0x82BB, 0x82BC, 0}, // そ ぞ
    {0x82BD, 0x82BE, 0}, // た だ
    {0x82BF, 0x82C0, 0}, // ち ぢ
    {0x82C2, 0x82C3, 0}, // つ づ
    {0x82C4, 0x82C5, 0}, // て で
    {0x82C6, 0x82C7, 0}, // と ど
    {0x82CD, 0x82CE, 0x82CF}, // は ば ぱ
    {0x82D0, 0x82D1, 0x82D2}, // ひ び ぴ
    {0x82D3, 0x82D4, 0x82D5}, // ふ ぶ ぷ
    {0x82D6, 0x82D7, 0x82D8}, // へ べ ぺ
    {0x82D9, 0x82DA, 0x82DB}, // ほ ぼ ぽ
    {0x8345, 0x8394, 0}, // ウ ヴ
    {0x834A, 0x834B, 0}, // カ ガ
    {0x834C, 0x834D, 0}, // キ ギ
    {0x834E, 0x834F, 0}, // ク グ
    {0x8350, 0x8351, 0}, // ケ ゲ
    {0x8352, 0x8353, 0}, // コ ゴ
    {0x8354, 0x8355, 0}, // サ ザ
    {0x8356, 0x8357, 0}, // シ ジ
    {0x8358, 0x8359, 0}, // ス ズ
    {0x835A, 0x835B, 0}, // セ ゼ
    {0x835C, 0x835D, 0}, // ソ ゾ
    {0x835E, 0x835F, 0}, // タ ダ
    {0x8360, 0x8361, 0}, // チ ヂ
    {0x8363, 0x8364, 0}, // ツ ヅ
    {0x8365, 0x8366, 0}, // テ デ
    {0x8367, 0x8368, 0}, // ト ド
    {0x836E, 0x836F, 0x8370}, // ハ バ パ
    {0x8371, 0x8372, 0x8373}, // ヒ ビ ピ
    {0x8374, 0x8375, 0x8376}, // フ ブ プ
    {0x8377, 0x8378, 0x8379}, // ヘ ベ ペ
    {0x837A, 0x837B, 0x837C}, // ホ ボ ポ
    {0x8154, 0x8155, 0}, // ゝ ゞ
    {0x8152, 0x8153, 0}, // ヽ ヾ
}};

// JIS X 0208's forms (as glibc's SHIFT_JIS and Python's shift_jis decode the
// codes) beside code page 932's, and the Latin-1 signs beside their
// full-width forms, so that a text reaches the same code whichever it uses.
const std::array<differing_form, 21> differing_forms = {{
    {0x301C, 0x8160}, // 〜 ～ WAVE DASH
    {0xFF5E, 0x8160}, // ～ ～ FULLWIDTH TILDE
    {0x2016, 0x8161}, // ‖ ∥ DOUBLE VERTICAL LINE
    {0x2225, 0x8161}, // ∥ ∥ PARALLEL TO
    {0x2212, 0x817C}, // − － MINUS SIGN
    {0xFF0D, 0x817C}, // － － FULLWIDTH HYPHEN-MINUS
    {0x2014, 0x815C}, // — ― EM DASH
    {0x2015, 0x815C}, // ― ― HORIZONTAL BAR
    {0x00A2, 0x8191}, // ¢ ￠ CENT SIGN
    {0xFFE0, 0x8191}, // ￠ ￠ FULLWIDTH CENT SIGN
    {0x00A3, 0x8192}, // £ ￡ POUND SIGN
    {0xFFE1, 0x8192}, // ￡ ￡ FULLWIDTH POUND SIGN
    {0x00AC, 0x81CA}, // ¬ ￢ NOT SIGN
    {0xFFE2, 0x81CA}, // ￢ ￢ FULLWIDTH NOT SIGN
    {0x00A5, 0x818F}, // ¥ ￥ YEN SIGN
    {0xFFE5, 0x818F}, // ￥ ￥ FULLWIDTH YEN SIGN
    {0x203E, 0x8150}, // ‾ ￣ OVERLINE
    {0xFFE3, 0x8150}, // ￣ ￣ FULLWIDTH MACRON
    {0x00AF, 0x8150}, // ¯ ￣ MACRON
    {0x00A6, 0xFA55}, // ¦ ￤ BROKEN BAR
    {0xFFE4, 0xFA55}, // ￤ ￤ FULLWIDTH BROKEN BAR
}};

// Invisible themselves, so named as Unicode names them.
const std::array<named_character, 14> other_spaces = {{
    {0x00A0, "NO-BREAK SPACE"},
    {0x2000, "EN QUAD"},
    {0x2001, "EM QUAD"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE"},
    {0x2004, "THREE-PER-EM SPACE"},
    {0x2005, "FOUR-PER-EM SPACE"},
    {0x2006, "SIX-PER-EM SPACE"},
    {0x2007, "FIGURE SPACE"},
    {0x2008, "PUNCTUATION SPACE"},
    {0x2009, "THIN SPACE"},
    {0x200A, "HAIR SPACE"},
    {0x202F, "NARROW NO-BREAK SPACE"},
    {0x205F, "MEDIUM MATHEMATICAL SPACE"},
}};

const std::array<named_character, 6> invisible_characters = {{
    {0x00AD, "SOFT HYPHEN"},
    {0x200B, "ZERO WIDTH SPACE"},
    {0x200C, "ZERO WIDTH NON-JOINER"},
    {0x200D, "ZERO WIDTH JOINER"},
    {0x2060, "WORD JOINER"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"}, // the byte order mark, at the start or inside a text
}};
// clang-format on

} // namespace kanji::encodings
