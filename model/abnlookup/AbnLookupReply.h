// A reply of the ABN Lookup web service: an XML document whose root element
// holds a "response" element.  Elements are named by tag paths with "|" between
// the tag names ("response|exception|exceptionDescription"), relative to the
// root element (or to one record); a path names the first element of each name
// in turn, and a path that leads to no element reads as "".
//
// Texts come back in the program's Windows-1252 form (characters it cannot hold
// become '?'); character and entity references are resolved by the parser.
#pragma once

#include "platform/CString.h"

#include <memory>
#include <string_view>
#include <vector>

class CAbnLookupReply {
public:
    CAbnLookupReply();
    ~CAbnLookupReply();
    CAbnLookupReply(CAbnLookupReply&&) noexcept;
    CAbnLookupReply& operator=(CAbnLookupReply&&) noexcept;

    // Reads the body.  False, with `error` set, when it is not well-formed XML
    // (checked strictly: an undefined entity such as "&nbsp;", a control
    // character, text or an element after the root element, a document type
    // declaration) or not a reply of the service (no "response" element under
    // the root).  Nothing of a refused body can be read.
    bool Load(std::string_view body, CString& error);

    // The text of the element at `path`; "" when there is none.
    CString GetChildContent(const char* path) const;
    // How many elements the last step of `path` names under its parent
    // ("response|searchResultsList|searchResultsRecord": the records).
    int NumChildrenHavingTag(const char* path) const;
    // For every element at `path`, in order: the texts at each of `subPaths`
    // within it.  One pass over the elements.
    std::vector<std::vector<CString>> ReadRecords(const char* path, const std::vector<const char*>& subPaths) const;

    static constexpr const char* kNotXmlText = "The ABN Lookup service's reply could not be read: it is not XML.";
    static constexpr const char* kNotReplyText =
        "The ABN Lookup service's reply could not be read: it is not an ABN Lookup result.";

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
