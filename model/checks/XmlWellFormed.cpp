#include "model/checks/XmlWellFormed.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {

enum class Encoding { Utf8, Latin1, Ascii };

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character XML 1.0 allows anywhere in a document.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k]))
            return false;
    }
    return true;
}

// The scan: each member reads one construct from `at` on, after its opening
// delimiter, and returns false at the first fault.
class CXmlScanner {
public:
    explicit CXmlScanner(std::string_view text) : s(text) {}

    bool Document();

private:
    std::string_view s;
    size_t at = 0;
    Encoding encoding = Encoding::Utf8;
    std::vector<std::string_view> open;   // names of the open elements, innermost last

    bool Is(std::string_view literal) const { return s.substr(at, literal.size()) == literal; }
    bool Skip(std::string_view literal)
    {
        if (!Is(literal))
            return false;
        at += literal.size();
        return true;
    }
    bool SkipSpace()
    {
        const size_t from = at;
        while (at < s.size() && IsSpace(s[at]))
            ++at;
        return at > from;
    }

    bool Decode(size_t& pos, char32_t& c) const;
    bool NextChar();
    bool SkipPast(std::string_view end);
    bool Name(std::string_view& name);
    bool QualifiedName(std::string_view& name);
    bool Reference();
    bool Comment();
    bool ProcessingInstruction();
    bool CData();
    bool CharData();
    bool AttributeValue();
    bool StartTag();
    bool EndTag();
    bool Misc();
    bool Quoted(std::string_view& value);
    bool XmlDeclaration();
};

// One character at `pos` in the document's encoding, `pos` moved past it.
// False at the end or on bytes that encode no character (for UTF-8: a stray
// continuation byte, an overlong or cut-off sequence, a surrogate, a value
// beyond U+10FFFF).
bool CXmlScanner::Decode(size_t& pos, char32_t& c) const
{
    if (pos >= s.size())
        return false;
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80 || encoding == Encoding::Latin1) {
        c = lead;
        ++pos;
        return true;
    }
    if (encoding == Encoding::Ascii)
        return false;
    size_t more = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (s.size() - pos - 1 < more)
        return false;
    for (size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(s[pos + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    pos += more + 1;
    return true;
}

// Past one character XML allows.
bool CXmlScanner::NextChar()
{
    char32_t c = 0;
    return Decode(at, c) && IsXmlChar(c);
}

bool CXmlScanner::Name(std::string_view& name)
{
    const size_t from = at;
    char32_t c = 0;
    if (!Decode(at, c) || !IsNameStartChar(c))
        return false;
    for (;;) {
        size_t pos = at;
        if (pos >= s.size())
            break;
        if (!Decode(pos, c))
            return false;
        if (!IsNameChar(c))
            break;
        at = pos;
    }
    name = s.substr(from, at - from);
    return true;
}

// A name as namespaces write it: a local name, or a prefix, one ":" and a
// local name, each beginning as a name does.
bool CXmlScanner::QualifiedName(std::string_view& name)
{
    if (!Name(name))
        return false;
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return true;
    if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
        return false;
    size_t pos = size_t(name.data() - s.data()) + colon + 1;
    char32_t c = 0;
    return Decode(pos, c) && IsNameStartChar(c);
}

// After "&": a character reference to a character XML allows, or one of the
// five predefined entities (no other can be declared).
bool CXmlScanner::Reference()
{
    if (Skip("#")) {
        const bool hex = Skip("x");
        char32_t value = 0;
        int digits = 0;
        for (; at < s.size(); ++at, ++digits) {
            const char d = s[at];
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(v);
            if (value > 0x10FFFF)
                return false;
        }
        return digits > 0 && Skip(";") && IsXmlChar(value);
    }
    std::string_view name;
    if (!Name(name) || !Skip(";"))
        return false;
    return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

// After "<!--": up to "-->"; "--" may not occur inside.
bool CXmlScanner::Comment()
{
    for (;;) {
        if (Skip("--"))
            return Skip(">");
        if (!NextChar())
            return false;
    }
}

// After "<?": a target other than "xml" (in any case), then white space and
// any characters up to "?>".
bool CXmlScanner::ProcessingInstruction()
{
    std::string_view target;
    if (!Name(target) || EqualsNoCase(target, "xml"))
        return false;
    if (Skip("?>"))
        return true;
    return SkipSpace() && SkipPast("?>");
}

// After "<![CDATA[": any characters up to "]]>".
bool CXmlScanner::CData()
{
    return SkipPast("]]>");
}

// Any characters up to and past `end`; false at a character that is not
// allowed, or at the end of the text before `end`.
bool CXmlScanner::SkipPast(std::string_view end)
{
    for (;;) {
        if (Skip(end))
            return true;
        if (!NextChar())
            return false;
    }
}

// Text in an element, up to the next "<" or the end; "]]>" may not occur.
bool CXmlScanner::CharData()
{
    while (at < s.size() && s[at] != '<') {
        if (s[at] == '&') {
            ++at;
            if (!Reference())
                return false;
        } else if (Is("]]>") || !NextChar()) {
            return false;
        }
    }
    return true;
}

bool CXmlScanner::AttributeValue()
{
    if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
        return false;
    const char quote = s[at++];
    for (;;) {
        if (at >= s.size() || s[at] == '<')
            return false;
        if (s[at] == quote) {
            ++at;
            return true;
        }
        if (s[at] == '&') {
            ++at;
            if (!Reference())
                return false;
        } else if (!NextChar()) {
            return false;
        }
    }
}

// After "<": the name, the attributes (each after white space, each name
// once) and ">" (the element is opened) or "/>".
bool CXmlScanner::StartTag()
{
    std::string_view name;
    if (!QualifiedName(name))
        return false;
    std::array<std::string_view, kXmlMaxAttributes> attributes;
    size_t count = 0;
    for (;;) {
        const bool spaced = SkipSpace();
        if (Skip("/>"))
            return true;
        if (Skip(">"))
            break;
        std::string_view attribute;
        if (!spaced || !QualifiedName(attribute))
            return false;
        for (size_t k = 0; k < count; ++k)
            if (attributes[k] == attribute)
                return false;
        if (count == attributes.size())
            return false;
        attributes[count++] = attribute;
        SkipSpace();
        if (!Skip("="))
            return false;
        SkipSpace();
        if (!AttributeValue())
            return false;
    }
    if (open.size() >= size_t(kXmlMaxDepth))
        return false;
    open.push_back(name);
    return true;
}

// After "</": the name of the innermost open element, and ">".
bool CXmlScanner::EndTag()
{
    std::string_view name;
    if (!QualifiedName(name))
        return false;
    SkipSpace();
    if (!Skip(">") || open.empty() || open.back() != name)
        return false;
    open.pop_back();
    return true;
}

// Comments, processing instructions and white space, as many as there are.
bool CXmlScanner::Misc()
{
    for (;;) {
        if (SkipSpace())
            continue;
        if (Skip("<!--")) {
            if (!Comment())
                return false;
        } else if (Skip("<?")) {
            if (!ProcessingInstruction())
                return false;
        } else {
            return true;
        }
    }
}

// A value in either quote, holding no quote and no "<".
bool CXmlScanner::Quoted(std::string_view& value)
{
    if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
        return false;
    const char quote = s[at++];
    const size_t end = s.find(quote, at);
    if (end == std::string_view::npos)
        return false;
    value = s.substr(at, end - at);
    at = end + 1;
    return true;
}

// After "<?xml": version 1.x, then an encoding and standalone in that order if
// at all, and "?>".
bool CXmlScanner::XmlDeclaration()
{
    const auto equals = [this] {
        SkipSpace();
        const bool ok = Skip("=");
        SkipSpace();
        return ok;
    };
    std::string_view value;
    if (!SkipSpace() || !Skip("version") || !equals() || !Quoted(value))
        return false;
    if (value.size() < 3 || value.substr(0, 2) != "1."
        || value.find_first_not_of("0123456789", 2) != std::string_view::npos)
        return false;
    bool spaced = SkipSpace();
    if (spaced && Skip("encoding")) {
        if (!equals() || !Quoted(value))
            return false;
        if (EqualsNoCase(value, "UTF-8"))
            encoding = Encoding::Utf8;
        else if (EqualsNoCase(value, "ISO-8859-1") || EqualsNoCase(value, "latin1"))
            encoding = Encoding::Latin1;
        else if (EqualsNoCase(value, "US-ASCII"))
            encoding = Encoding::Ascii;
        else
            return false;   // read by pugixml as UTF-8, which it is not
        spaced = SkipSpace();
    }
    if (spaced && Skip("standalone")) {
        if (!equals() || !Quoted(value) || (value != "yes" && value != "no"))
            return false;
        SkipSpace();
    }
    return Skip("?>");
}

bool CXmlScanner::Document()
{
    const bool byteOrderMark = Skip("\xEF\xBB\xBF");
    SkipSpace();
    if (Is("<?xml") && at + 5 < s.size() && IsSpace(s[at + 5])) {
        at += 5;
        if (!XmlDeclaration())
            return false;
        if (byteOrderMark && encoding != Encoding::Utf8)
            return false;
    }
    // no document type: the root element after comments and the like
    if (!Misc() || !Skip("<") || !StartTag())
        return false;
    while (!open.empty()) {
        if (!CharData())
            return false;
        if (Skip("</")) {
            if (!EndTag())
                return false;
        } else if (Skip("<!--")) {
            if (!Comment())
                return false;
        } else if (Skip("<![CDATA[")) {
            if (!CData())
                return false;
        } else if (Skip("<?")) {
            if (!ProcessingInstruction())
                return false;
        } else if (!Skip("<") || !StartTag()) {
            return false;   // the end with elements still open, or a bad tag
        }
    }
    return Misc() && at == s.size();
}

}   // namespace

bool IsWellFormedXml(std::string_view text)
{
    return CXmlScanner(text).Document();
}
