// Texts that test whether cleaning a field is stable: white space, brackets,
// hyphens and blanks that cleaning removes in an order that could bring other
// white space to an end, control characters, and bytes above 127.  Each is
// tried alone and before and after a field's ordinary value.
#pragma once

#include "platform/CString.h"

#include <string>
#include <vector>

namespace modeltest {

inline const std::vector<std::string>& TrickyTexts()
{
    static const std::vector<std::string> texts = {
        "",
        " ",
        "\t",
        "\r\n",
        "\v",
        "\f",
        " \t ",
        "\t \t",
        ")\t)",
        "(\t)",
        "( \t )",
        "-\t-",
        " - \t - ",
        "()",
        "--",
        "(-)",
        "\t1\t",
        "1 \t 2",
        ")\n2000(",
        "(02)\t9999",
        " - 0\t6 - ",
        "\t( 02 )\t",
        "( 5 )",
        "9 9 9 9",
        " 2 0 0 0 ",
        "\t0\t",
        "0 5",
        "005",
        " 7 ",
        ",",
        ".",
        ". ,",
        ", a .",
        "  a  b  ",
        "a\tb",
        "x\ty",
        std::string(1, '\0'),
        "\x01",
        "a\x7f"
        "b",
        "\x1f",
        "\xa0",
        "a\xa0",
        "\xff\xe9",
        "@",
        "a @ b . c",
        "a@b.c\t",
        "\ta@b.c",
        "a@b.c\n",
        "nsw",
        " oth ",
        "grant",
        " payment ",
        "y",
        " n ",
        "00000000000",
        "51 824 753 556",
        "\t51824753556\t",
        "+",
        "+ 61 (2) 9999",
        "(+61)",
    };
    return texts;
}

// The tricky texts alone and around `value`.
inline std::vector<CString> TrickyVariants(const CString& value)
{
    std::vector<CString> out;
    for (const std::string& t : TrickyTexts()) {
        out.emplace_back(t);
        if (!value.IsEmpty()) {
            out.emplace_back(value.ToStdString() + t);
            out.emplace_back(t + value.ToStdString());
        }
    }
    return out;
}

}   // namespace modeltest
