// A strict check that a text is a well-formed XML 1.0 document, made before
// pugixml reads it (pugixml reads what it can and says nothing of an undefined
// entity such as "&nbsp;", a control character, or text after the root
// element).
//
// Taken: an XML declaration (version 1.x; encoding UTF-8, ISO-8859-1 or
// US-ASCII, UTF-8 when none is declared), a UTF-8 byte-order mark and white
// space before the document, comments, processing instructions, CDATA
// sections, the five predefined entities (&lt; &gt; &amp; &apos; &quot;),
// character references to characters XML allows, attribute values in either
// quote, and prefixed names ("xsi:nil") as namespaces write them.
//
// Refused: a document type declaration (so no entity can be declared, and no
// other entity can occur), any other entity reference or a bare "&", a
// character XML does not allow (control characters, "&#0;", "&#xD800;",
// "&#xFFFE;"), bytes that are not valid in the declared encoding (overlong or
// truncated UTF-8 sequences, encoded surrogates), "<" in an attribute value,
// an unquoted or repeated attribute, a name that is not an XML name (or has an
// empty prefix or local part), "]]>" in text, "--" in a comment, a processing
// instruction named "xml" after the start, tags that do not match or are left
// open, no root element, or anything but comments, processing instructions and
// white space after it.  Also refused, as no reply comes near them: elements
// nested deeper than kXmlMaxDepth, or an element with more than
// kXmlMaxAttributes attributes.
//
// One pass over the text that stops at the first fault; beyond the stack of
// open element names (views into the text) the memory used is fixed.
#pragma once

#include <string_view>

inline constexpr int kXmlMaxDepth = 256;
inline constexpr int kXmlMaxAttributes = 64;

bool IsWellFormedXml(std::string_view text);
