/*
 * Parses an ABN Lookup reply body with pugixml and answers path queries against it. Load clears
 * the document and root first, and a query returns text only after a Load that succeeded; until
 * then, or after a refusal, the root is empty and every reader gives "", 0 or no records. Walk
 * follows the first child of each name in a bar-separated path, and ReadRecords and
 * NumChildrenHavingTag split off the last step and go through its siblings.
 */
#include "model/abnlookup/AbnLookupReply.h"

#include "model/checks/XmlWellFormed.h"

#include <pugixml.hpp>

#include <string>

// The parsed document and its root element; root stays empty unless Load accepted the body.
struct CAbnLookupReply::Impl {
    pugi::xml_document doc;
    pugi::xml_node root;
};

namespace {

// The element that `path` names under `from` (an empty node when none).
pugi::xml_node Walk(pugi::xml_node from, std::string_view path)
{
    pugi::xml_node node = from;
    while (node) {
        // Each pass takes the text up to the next bar as a tag: for "a|b" it steps to child a,
        // then to child b of that, and it stops when no bar is left or a step finds no element.
        const size_t bar = path.find('|');
        const std::string tag(path.substr(0, bar));
        node = node.child(tag.c_str());
        if (bar == std::string_view::npos)
            break;
        path.remove_prefix(bar + 1);
    }
    return node;
}

CString TextOf(pugi::xml_node node)
{
    // An empty node gives "", so a missing path and an empty element read the same.
    return node ? CString::FromUtf8(node.text().get()) : CString();
}

// The first character that is not white space (a UTF-8 byte-order mark skipped).
bool StartsLikeXml(std::string_view body)
{
    // A three-byte UTF-8 byte-order mark is removed before the check; only space, tab, CR and LF
    // count as white space, and an all-blank body is refused.
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    for (char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

}   // namespace

CAbnLookupReply::CAbnLookupReply() : m(std::make_unique<Impl>()) {}
CAbnLookupReply::~CAbnLookupReply() = default;
CAbnLookupReply::CAbnLookupReply(CAbnLookupReply&&) noexcept = default;
CAbnLookupReply& CAbnLookupReply::operator=(CAbnLookupReply&&) noexcept = default;

bool CAbnLookupReply::Load(std::string_view body, CString& error)
{
    // Cleared first, so a failed Load after a successful one leaves nothing of the earlier body
    // readable.
    m->doc.reset();
    m->root = pugi::xml_node();
    if (!StartsLikeXml(body)) {
        error = kNotXmlText;
        return false;
    }
    // Strictly well-formed, or not read at all: no field shows a half-read reply.
    if (!IsWellFormedXml(body)) {
        error = kNotXmlText;
        return false;
    }
    // No document type processing: an entity the document declares itself is
    // never expanded.
    const pugi::xml_parse_result parsed =
        m->doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        m->doc.reset();
        error = kNotXmlText;
        return false;
    }
    // one root element: the parser would take a fragment of several
    int elements = 0;
    // Counts only element nodes at document level, so two root elements are refused even when the
    // parser accepted them.
    for (pugi::xml_node n = m->doc.first_child(); n; n = n.next_sibling())
        elements += n.type() == pugi::node_element ? 1 : 0;
    if (elements != 1) {
        m->doc.reset();
        error = kNotXmlText;
        return false;
    }
    const pugi::xml_node root = m->doc.document_element();
    // A well-formed document whose root has no "response" child gets the separate not-a-reply
    // text.
    if (!root || !root.child("response")) {
        m->doc.reset();
        error = kNotReplyText;
        return false;
    }
    m->root = root;
    return true;
}

CString CAbnLookupReply::GetChildContent(const char* path) const
{
    return m->root ? TextOf(Walk(m->root, path)) : CString();
}

int CAbnLookupReply::NumChildrenHavingTag(const char* path) const
{
    if (!m->root)
        return 0;
    const std::string_view p(path);
    const size_t bar = p.rfind('|');
    // With no bar the whole path is a tag directly under the root; otherwise the part before the
    // last bar is walked to find the parent, and if that walk finds nothing the empty node has no
    // children and the count is 0.
    const pugi::xml_node parent = bar == std::string_view::npos ? m->root : Walk(m->root, p.substr(0, bar));
    const std::string tag(bar == std::string_view::npos ? p : p.substr(bar + 1));
    int n = 0;
    for (pugi::xml_node child = parent.child(tag.c_str()); child; child = child.next_sibling(tag.c_str()))
        ++n;
    return n;
}

std::vector<std::vector<CString>> CAbnLookupReply::ReadRecords(const char* path,
                                                               const std::vector<const char*>& subPaths) const
{
    std::vector<std::vector<CString>> records;
    if (!m->root)
        return records;
    const std::string_view p(path);
    const size_t bar = p.rfind('|');
    const pugi::xml_node parent = bar == std::string_view::npos ? m->root : Walk(m->root, p.substr(0, bar));
    const std::string tag(bar == std::string_view::npos ? p : p.substr(bar + 1));
    for (pugi::xml_node child = parent.child(tag.c_str()); child; child = child.next_sibling(tag.c_str())) {
        // One record per matching element, even when every sub-path is missing, so the rows match
        // the count NumChildrenHavingTag gives for the same path, each with one text per sub-path
        // in order.
        std::vector<CString>& texts = records.emplace_back();
        texts.reserve(subPaths.size());
        for (const char* sub : subPaths)
            texts.push_back(TextOf(Walk(child, sub)));
    }
    return records;
}
