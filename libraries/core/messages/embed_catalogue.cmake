# Writes the compiled catalogue MO as the bytes of hungarian_catalogue() in OUT.
file(READ ${MO} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.new
"// Made by the build from po/hu.po.
#include \"messages/catalogue.h\"

namespace kanji::messages {

namespace {

const unsigned char bytes[${size} + 1] = {
    ${bytes}
};

} // namespace

std::string_view hungarian_catalogue()
{
    return {reinterpret_cast<const char*>(bytes), ${size}};
}

} // namespace kanji::messages
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
