// The strict well-formedness check made before an ABN Lookup reply is read:
// one row per rule, documents that must pass and documents that must not.
#include "model/checks/XmlWellFormed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of a table test: a document, a label for failure output, and whether the check must
// accept it.
struct XmlCase {
    // Streamed after a failed expectation so the failure output names the row; it is never passed
    // to the check.
    const char* what;
    // A std::string rather than a C string, so a row can carry a NUL byte inside it (the "NUL
    // byte" row builds its text with an explicit length of 3).
    std::string text;
    // True when IsWellFormedXml must return true for the text, false when it must refuse it.
    bool wellFormed;
};

// `depth` nested elements "<e>...</e>".
std::string Nested(int depth)
{
    // Builds the string outward in from both ends, so the open and close tags always pair up at
    // every level.
    std::string text;
    for (int k = 0; k < depth; ++k)
        text += "<e>";
    // The one text node sits in the innermost element. For example, depth 2 gives
    // "<e><e>x</e></e>". Depth 0 gives the bare "x", which the check refuses as plain text.
    text += "x";
    for (int k = 0; k < depth; ++k)
        text += "</e>";
    // Depth levels of element, so Nested(kXmlMaxDepth) and Nested(kXmlMaxDepth + 1) straddle the
    // depth limit by exactly one.
    return text;
}

// An element with `count` attributes a0="0" a1="1" ...
std::string WithAttributes(int count)
{
    // No trailing space here: each attribute brings its own leading blank, so a count of 0 gives
    // "<e/>" and no blank is ever doubled.
    std::string text = "<e";
    // Names and values both come from k, so every name is distinct and no row built here trips the
    // duplicate-attribute rule. For example, count 2 gives <e a0="0" a1="1"/>.
    for (int k = 0; k < count; ++k)
        text += " a" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    // Closes as an empty element, so the attribute count is the only thing under test.
    return text + "/>";
}

// Wraps a fragment in a root element named r, so a content rule is tested inside an element rather
// than at document level, where text alone is refused.
std::string Text(const std::string& inside)
{
    return "<r>" + inside + "</r>";
}

// Every row here must be accepted, the two limit rows at exactly kXmlMaxDepth and
// kXmlMaxAttributes included.
TEST(IsWellFormedXml, TakesWhatTheServiceSends)
{
    // Some literals are split in two, as in "\xC2\xB7" "9" or "a\x7F" "b". A hex escape swallows
    // every hex digit that follows it, so without the split the 9 or the b would become part of
    // the escaped value.
    const XmlCase cases[] = {
        {"one empty element", "<r/>", true},
        {"an element with text", "<r>text</r>", true},
        {"XML declaration", "<?xml version=\"1.0\"?><r/>", true},
        {"declaration with encoding and standalone",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<r/>", true},
        {"declaration in single quotes, spaces around =", "<?xml version = '1.0' encoding = 'UTF-8' ?><r/>", true},
        {"byte-order mark and white space before the declaration", "\xEF\xBB\xBF \r\n<?xml version=\"1.0\"?><r/>",
         true},
        {"white space around the root", " \t\r\n<r/>\r\n ", true},
        {"comments before, in and after the root", "<!-- a --><r><!-- b - c --></r><!-- d -->", true},
        {"empty comment", "<r><!----></r>", true},
        {"processing instructions before, in and after the root", "<?pi a?><r><?pi b c?></r><?pi?>", true},
        {"processing instruction with a name beginning xml", "<?xml-stylesheet href='a.xsl'?><r/>", true},
        {"CDATA section", Text("<![CDATA[<not a tag> & ]] ]>]]>"), true},
        {"CDATA ending in ]", Text("<![CDATA[x]]]>"), true},
        {"the five predefined entities", Text("&lt;&gt;&amp;&apos;&quot;"), true},
        {"predefined entities in an attribute", "<r a=\"&lt;&amp;&quot;\"/>", true},
        {"decimal and hexadecimal character references", Text("&#65;&#x41;&#x4a;&#0065;&#x20AC;&#9;&#10;&#13;"), true},
        {"highest character reference", Text("&#x10FFFF;&#xFFFD;&#xE000;&#xD7FF;"), true},
        {"attributes in both quotes", "<r a=\"it's\" b='say \"hi\"'/>", true},
        {"\">\" in an attribute and in text", "<r a=\">\">a > b</r>", true},
        {"\"]]\" in text not before \">\"", Text("a]] b ]]"), true},
        {"tab, line feed and carriage return", "<r a=\"\t\r\n\">\t\r\n</r>", true},
        {"namespaces and prefixed names",
         "<ABR xmlns=\"http://abr\" xmlns:xsi=\"http://xsi\"><xsi:e xsi:nil=\"true\"/><p:x xmlns:p=\"u\"></p:x></ABR>",
         true},
        {"names with - . _ digits and a middle dot",
         "<_a-b.c\xC2\xB7"
         "9 x_1.y-2=\"\"/>",
         true},
        {"white space in tags", "<r  a = \"1\"\n\tb='2' ></r >", true},
        {"UTF-8 text: two, three and four bytes", Text("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), true},
        {"a UTF-8 name", "<caf\xC3\xA9/>", true},
        {"ISO-8859-1 declared, a byte above 127",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\">Caf\xE9</r>", true},
        {"US-ASCII declared", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>x</r>", true},
        {"DEL and C1 characters (XML 1.0 allows them)",
         Text("a\x7F"
              "b\xC2\x85"),
         true},
        {"version 1.1 numbers", "<?xml version=\"1.10\"?><r/>", true},
        {"nested elements up to the limit", Nested(kXmlMaxDepth), true},
        {"attributes up to the limit", WithAttributes(kXmlMaxAttributes), true},
    };
    // Uses EXPECT rather than ASSERT, so every row is checked even after one fails, and each
    // failure carries its row's label.
    for (const XmlCase& c : cases)
        EXPECT_EQ(IsWellFormedXml(c.text), c.wellFormed) << c.what;
}

// Each row holds one fault in an otherwise ordinary document, grouped by the kind of rule it
// breaks. The limit rows sit one past the values the accepting test takes.
TEST(IsWellFormedXml, RefusesTheFirstFault)
{
    // The same split-literal rule applies here ("A\x01" "B", since B is a hex digit). The NUL row
    // needs the length constructor, because a C string would end at the NUL and leave just "A".
    const XmlCase cases[] = {
        // no document
        {"empty", "", false},
        {"white space only", " \r\n", false},
        {"declaration only", "<?xml version=\"1.0\"?>", false},
        {"comment only", "<!-- x -->", false},
        {"plain text", "Service Unavailable", false},
        {"text before the root", "x<r/>", false},
        // document type
        {"document type", "<!DOCTYPE r><r/>", false},
        {"document type declaring an entity", "<!DOCTYPE r [<!ENTITY nbsp \"&#160;\">]><r>&nbsp;</r>", false},
        {"HTML document type", "<!DOCTYPE html><html></html>", false},
        // entities and references
        {"undefined entity &nbsp;", Text("A&nbsp;B"), false},
        {"undefined entity in an attribute", "<r a=\"&copy;\"/>", false},
        {"bare ampersand", Text("AT&T"), false},
        {"ampersand and blank", Text("A & B"), false},
        {"entity without ;", Text("&amp"), false},
        {"reference without digits", Text("&#;"), false},
        {"hexadecimal reference without digits", Text("&#x;"), false},
        {"hexadecimal digit in a decimal reference", Text("&#1A;"), false},
        {"hexadecimal reference with a capital X", Text("&#X41;"), false},
        {"reference to NUL", Text("&#0;"), false},
        {"reference to a control character", Text("&#1;"), false},
        {"reference to a form feed", Text("&#xC;"), false},
        {"reference to a surrogate", Text("&#xD800;"), false},
        {"reference to U+FFFE", Text("&#xFFFE;"), false},
        {"reference beyond U+10FFFF", Text("&#x110000;"), false},
        {"decimal reference too large", Text("&#99999999999999999999;"), false},
        // characters
        {"control character in text",
         Text("A\x01"
              "B"),
         false},
        {"form feed", Text("A\fB"), false},
        {"NUL byte", Text(std::string("A\0B", 3)), false},
        {"control character in an attribute", "<r a=\"\x02\"/>", false},
        {"control character in a comment", "<r><!-- \x03 --></r>", false},
        {"control character in a processing instruction", "<r><?pi \x04?></r>", false},
        {"control character in CDATA", Text("<![CDATA[\x05]]>"), false},
        {"control character between elements", "<r><e/>\x06</r>", false},
        {"control character after the root", "<r/>\x01", false},
        // UTF-8
        {"Latin-1 byte without a declaration", Text("Caf\xE9"), false},
        {"stray continuation byte", Text("\x80"), false},
        {"overlong two bytes", Text("\xC0\xAF"), false},
        {"overlong three bytes", Text("\xE0\x80\xAF"), false},
        {"encoded surrogate", Text("\xED\xA0\x80"), false},
        {"beyond U+10FFFF", Text("\xF4\x90\x80\x80"), false},
        {"byte F5", Text("\xF5\x80\x80\x80"), false},
        {"byte FF", Text("\xFF"), false},
        {"sequence cut short", Text("\xE2\x82 "), false},
        {"sequence cut off at the end", "<r/>\xE2\x82", false},
        {"encoded U+FFFE", Text("\xEF\xBF\xBE"), false},
        {"byte above 127 declared US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\xC3\xA9</r>", false},
        {"bad UTF-8 in a name", "<r\xC0\xAF/>", false},
        // after the root element
        {"text after the root", "<r/>trailing text", false},
        {"element after the root", "<r/><more/>", false},
        {"two roots", "<a><b/></a><c/>", false},
        {"reference after the root", "<r/>&amp;", false},
        {"CDATA after the root", "<r/><![CDATA[x]]>", false},
        // attributes
        {"< in an attribute value", "<r a=\"x<y\"/>", false},
        {"unquoted attribute", "<r a=1/>", false},
        {"attribute without a value", "<r a/>", false},
        {"attribute without =", "<r a \"1\"/>", false},
        {"quotes that do not match", "<r a=\"1'/>", false},
        {"attribute value left open", "<r a=\"1/>", false},
        {"no space between attributes", "<r a=\"1\"b=\"2\"/>", false},
        {"duplicate attribute", "<r a=\"1\" a=\"2\"/>", false},
        {"duplicate prefixed attribute", "<r x:a=\"1\" b=\"\" x:a=\"1\"/>", false},
        {"attribute in an end tag", "<r></r a=\"1\">", false},
        {"more attributes than the limit", WithAttributes(kXmlMaxAttributes + 1), false},
        // names
        {"name beginning with a digit", "<1r/>", false},
        {"name beginning with -", "<-r/>", false},
        {"name beginning with .", "<.r/>", false},
        {"blank after <", "< r/>", false},
        {"attribute name beginning with a digit", "<r 1a=\"\"/>", false},
        {"name with a character names cannot hold", "<r\xC3\x97/>", false},
        {"empty prefix", "<:r/>", false},
        {"empty local name", "<r:/>", false},
        {"two colons", "<a:b:c/>", false},
        {"local name beginning with a digit", "<a:1/>", false},
        {"< with nothing after", "<r><</r>", false},
        {"markup declaration in content", "<r><!ELEMENT x></r>", false},
        // text
        {"]]> in text", Text("a]]>b"), false},
        // tags
        {"end tag that does not match", "<a></b>", false},
        {"end tag in another case", "<a></A>", false},
        {"end tag that crosses", "<a><b></a></b>", false},
        {"element left open", "<a><b></b>", false},
        {"root left open", "<r>", false},
        {"end tag only", "</r>", false},
        {"end tag without >", "<r></r", false},
        {"start tag without >", "<r", false},
        {"cut off in the middle", "<r><e>text", false},
        {"nested deeper than the limit", Nested(kXmlMaxDepth + 1), false},
        // comments, processing instructions, CDATA
        {"-- in a comment", "<r><!-- a -- b --></r>", false},
        {"comment ending in --->", "<r><!-- a ---></r>", false},
        {"comment left open", "<r><!-- a </r>", false},
        {"<!---> is no comment", "<r><!---></r>", false},
        {"processing instruction named xml after the start", "<r/><?xml version=\"1.0\"?>", false},
        {"processing instruction named XML", "<?XML version=\"1.0\"?><r/>", false},
        {"processing instruction without a name", "<r><? x?></r>", false},
        {"processing instruction target followed by no blank", "<r><?pi!x?></r>", false},
        {"processing instruction left open", "<r><?pi x</r>", false},
        {"CDATA left open", Text("<![CDATA[x"), false},
        {"CDATA in lower case", Text("<![cdata[x]]>"), false},
        // the XML declaration
        {"declaration after a comment", "<!-- x --><?xml version=\"1.0\"?><r/>", false},
        {"declaration without version", "<?xml encoding=\"UTF-8\"?><r/>", false},
        {"version 2.0", "<?xml version=\"2.0\"?><r/>", false},
        {"version 1.", "<?xml version=\"1.\"?><r/>", false},
        {"encoding before version", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><r/>", false},
        {"encoding UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", false},
        {"encoding windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>", false},
        {"standalone maybe", "<?xml version=\"1.0\" standalone=\"maybe\"?><r/>", false},
        {"declaration without ?>", "<?xml version=\"1.0\"><r/>", false},
        {"no blank between version and encoding", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><r/>", false},
        {"byte-order mark with ISO-8859-1 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>",
         false},
    };
    // Identical loop to the accepting test; only the expected value in each row differs.
    for (const XmlCase& c : cases)
        EXPECT_EQ(IsWellFormedXml(c.text), c.wellFormed) << c.what;
}

// Every proper prefix of a well-formed document is refused: the check never
// takes a document that was cut off.
TEST(IsWellFormedXml, EveryCutOffDocumentIsRefused)
{
    // One document that uses most accepted features at once: a byte-order mark, the declaration,
    // CR LF, single and double quotes, multi-byte UTF-8, an entity and a character reference,
    // CDATA, a comment, a processing instruction and a prefixed attribute. Cuts therefore land
    // inside each of them.
    const std::string full = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<ABR xmlns:xsi=\"http://x\"><response a='1'>Caf\xC3\xA9 &amp; &#x41;"
                             "<![CDATA[<x>]]><!-- c --><?pi d?><e xsi:nil=\"true\"/></response></ABR>";
    // ASSERT stops the test here, since if the whole document is refused, refusals of its prefixes
    // would prove nothing.
    ASSERT_TRUE(IsWellFormedXml(full));
    // n runs from 0, the empty string included, up to size minus 1, so the full text is never
    // passed. Every prefix lacks at least the final ">" of the root's end tag; streaming n names
    // the length that was wrongly taken.
    for (size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(IsWellFormedXml(full.substr(0, n))) << n;
}

// A long reply of many records is taken (one pass over it).
TEST(IsWellFormedXml, ALongDocumentIsTaken)
{
    // A single root holds all the records, so the depth never passes 3 however long the text
    // grows.
    std::string text = "<r>";
    // Each record adds 45 bytes plus the digits of k, so 100000 records come to close to 5 MB.
    // Distinct ids keep every record different.
    for (int k = 0; k < 100000; ++k)
        text += "<record id=\"" + std::to_string(k) + "\"><name>N &amp; M</name></record>";
    text += "</r>";
    // Exercises the accept path over the whole length, with an entity in every record.
    EXPECT_TRUE(IsWellFormedXml(text));
    // Turns the last byte, the ">" of "</r>", into "]". The end tag is then left open, and the
    // only fault sits at the very end of the text.
    text.back() = ']';
    // To refuse it the check must read all the way through the 5 MB before the final byte, after
    // every record has passed.
    EXPECT_FALSE(IsWellFormedXml(text));
}

}   // namespace
