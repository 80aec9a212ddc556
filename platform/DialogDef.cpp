/*
 * Turns the text of a dialog layout into a DialogDef. Each line is split into words. The first
 * line that is neither blank nor a comment must be the DIALOG line, and every later line becomes
 * one ControlDef, appended in order. SplitWords tags quoted words with a leading \x01 byte, so
 * Quoted can insist on text where the form needs it and ToInt rejects text where a number is
 * needed. Any malformed line throws DialogParseError carrying its one-based line number, and so
 * does a text with no DIALOG line.
 */
#include "platform/DialogDef.h"

#include <cctype>
#include <sstream>

namespace {

// Maps each control keyword to its kind, matched case-sensitively and in full; a line whose first
// word is not here is rejected as an unknown control.
struct Kinds {
    const char* word;
    ControlKind kind;
};
const Kinds kKinds[] = {
    {"PUSHBUTTON", ControlKind::PushButton}, {"DEFPUSHBUTTON", ControlKind::DefPushButton},
    {"LTEXT", ControlKind::LeftText},        {"CTEXT", ControlKind::CenterText},
    {"RTEXT", ControlKind::RightText},       {"EDITTEXT", ControlKind::Edit},
    {"GROUPBOX", ControlKind::GroupBox},     {"RADIOBUTTON", ControlKind::Radio},
    {"CHECKBOX", ControlKind::CheckBox},     {"COMBOBOX", ControlKind::ComboBox},
    {"LISTBOX", ControlKind::ListBox},       {"DATEPICKER", ControlKind::DatePicker},
    {"CUSTOM", ControlKind::Custom},
};

// Splits one line into words; a quoted word keeps its blanks and loses its escapes.
std::vector<std::string> SplitWords(const std::string& line, int lineNo)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string word;
        // A backslash before a quote escapes it, so "a\"b" gives a"b; a backslash as the last
        // character of the line is kept as it is, and the text then counts as unclosed.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    word += c;
                }
            }
            if (!closed)
                throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": unclosed text");
            words.push_back("\x01" + word);   // marks a quoted word
        } else {
            // An unquoted word ends only at a blank, so a quote inside it, as in ab"c, stays part
            // of the word.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
            words.push_back(word);
        }
    }
    return words;
}

// Accepts a word only when stoi reads all of it: "12x" stops after two characters and is rejected,
// and a value beyond int makes stoi throw, which ends in the same error. A quoted word starts with
// the marker byte and so never parses.
int ToInt(const std::string& word, int lineNo)
{
    if (word == "none")
        return -1;
    try {
        size_t used = 0;
        int v = std::stoi(word, &used);
        if (used == word.size())
            return v;
    } catch (const std::exception&) {
    }
    throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": '" + word + "' is not a number");
}

std::string Quoted(const std::string& word, int lineNo)
{
    // A bare word where text is expected, such as Cancel instead of "Cancel", is rejected; an
    // empty quoted word is the marker alone and gives an empty string.
    if (word.empty() || word[0] != '\x01')
        throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": text in quotes expected");
    return word.substr(1);
}

}   // namespace

const ControlDef* DialogDef::Find(int controlId) const
{
    // Id -1 never matches, so any number of controls may share it.
    for (const ControlDef& c : controls)
        if (c.id == controlId && controlId != -1)
            return &c;
    return nullptr;
}

DialogDef ParseDialogDef(const std::string& text)
{
    DialogDef def;
    bool haveDialog = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> w = SplitWords(line, lineNo);
        // A quoted first word starts with the marker byte, so only an unquoted word beginning with
        // # makes a comment line.
        if (w.empty() || w[0][0] == '#')
            continue;
        if (w[0] == "DIALOG") {
            if (haveDialog)
                throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": second DIALOG");
            if (w.size() != 7)
                throw DialogParseError("dialog layout line " + std::to_string(lineNo)
                                       + ": DIALOG id \"caption\" cx cy \"font\" points");
            def.id = ToInt(w[1], lineNo);
            def.caption = Quoted(w[2], lineNo);
            def.cx = ToInt(w[3], lineNo);
            def.cy = ToInt(w[4], lineNo);
            def.fontFace = Quoted(w[5], lineNo);
            def.fontPoints = ToInt(w[6], lineNo);
            haveDialog = true;
            continue;
        }
        if (!haveDialog)
            throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": DIALOG must come first");
        const Kinds* kind = nullptr;
        for (const Kinds& k : kKinds)
            if (w[0] == k.word)
                kind = &k;
        if (!kind)
            throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": unknown control '" + w[0] + "'");
        if (w.size() < 7)
            throw DialogParseError("dialog layout line " + std::to_string(lineNo)
                                   + ": KIND id \"text\" x y cx cy [flags]");
        ControlDef c;
        c.kind = kind->kind;
        c.id = ToInt(w[1], lineNo);
        c.text = Quoted(w[2], lineNo);
        c.x = ToInt(w[3], lineNo);
        c.y = ToInt(w[4], lineNo);
        c.cx = ToInt(w[5], lineNo);
        c.cy = ToInt(w[6], lineNo);
        // Every word past the rectangle is a flag unless it begins FONT:; a flag given twice is
        // kept once by the set.
        for (size_t i = 7; i < w.size(); ++i) {
            if (w[i].rfind("FONT:", 0) == 0) {
                // FONT:face:points, the control's own font
                const size_t colon = w[i].find(':', 5);
                // The face ends at the first colon after the prefix, so FONT:Arial:14 gives face
                // Arial at 14 points, and a face cannot itself contain a colon.
                if (colon == std::string::npos)
                    throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": FONT:face:points");
                c.fontFace = w[i].substr(5, colon - 5).c_str();
                c.fontPoints = ToInt(w[i].substr(colon + 1), lineNo);
                continue;
            }
            c.flags.insert(w[i]);
        }
        // Only earlier controls are searched, so the error names the later of the two lines that
        // use an id.
        if (c.id != -1 && def.Find(c.id))
            throw DialogParseError("dialog layout line " + std::to_string(lineNo) + ": id " + std::to_string(c.id)
                                   + " used twice");
        def.controls.push_back(std::move(c));
    }
    if (!haveDialog)
        throw DialogParseError("dialog layout without DIALOG line");
    return def;
}

CString MnemonicTextToPlain(const CString& text)
{
    CString out;
    const std::string_view s = text.View();
    // Trace: "&&&" gives one & for the leading pair, then copies the lone last & as typed, giving
    // "&&".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // "&&" is one '&'; a lone '&' is shown as typed (labels carry no mnemonics)
            out += '&';
            if (i + 1 < s.size() && s[i + 1] == '&')
                ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}
