// The readable summary of a "TPAR.C01" file, built by the report-file writers
// alongside the file, and the command that saves it to a text file.
//
// The summary is single-byte text with CR LF line ends.  Each data line is a
// label, " = ", a TAB and the field's text exactly as written into the file
// (cut, blank-filled or zero-filled to the field width), except for the few
// values that are trimmed of trailing white space.  The text has no final line
// end.  In order:
//   heading        "Contents of TPAR File." with the file's path and the time
//                  it was generated ("%d/%m/%Y %H:%M", local time); put in front
//                  once the save dialog has given the path;
//   sender/payer   from IDENTREGISTER1-3 and IDENTITY, the report
//                  specification version ("FPAIVV03.0", ...) among them, so that
//                  the user can tell which layout the file was written in;
//   payee blocks   one per DPAIVS record, numbered 1, 2, ... in file order
//                  (the 704-character layout has its own shorter block; in
//                  "FPAIVV03.0" a grant's block ends with its NANE indicator);
//   totals         between two lines of 61 underscores.
// The writers store the finished text in g_strC01Summary only when the user
// has confirmed the report file's save dialog.
#pragma once

#include "atofile/ReportLayout.h"
#include "platform/CString.h"

#include "platform/DateTime.h"

#include <string>
#include <string_view>

// The summary text as it is built: appends straight into its CString.
class SummaryBody {
public:
    explicit SummaryBody(CString& text) : m_text(text) {}
    SummaryBody& operator+=(std::string_view s)
    {
        m_text.Append(s);
        return *this;
    }
    SummaryBody& operator+=(const char* s) { return *this += std::string_view(s); }
    SummaryBody& operator+=(const std::string& s) { return *this += std::string_view(s); }
    void append(const char* first, const char* last) { m_text.Append(std::string_view(first, size_t(last - first))); }
    size_t size() const { return size_t(m_text.GetLength()); }

private:
    CString& m_text;
};

// "Contents of TPAR File.\r\n\r\nTPAR File Name = <path>\r\n\r\nFile Generated = <time>\r\n\r\n"
CString SummaryHeading(const CString& path, const LocalDateTime& generated);

// "Sender Details." ... "Payer email = ..." "\r\n\r\nPayee Details." from the
// field texts of the four built records.
void AppendSenderPayerSummary(SummaryBody& body, const RecordFields& ident1, const RecordFields& ident2,
                              const RecordFields& ident3, const RecordFields& identity);

// One payee block; `number` counts the payee records written in this run from 1.
// With `naneIndicator` ("FPAIVV03.0") a grant's block ends with its NANE indicator.
void AppendPayeeSummary996(SummaryBody& body, int number, const RecordFields& payee, bool naneIndicator = false);
void AppendPayeeSummary704(SummaryBody& body, int number, const RecordFields& payee);

// The underscore line, the four totals and the underscore line again (no final line end).
void AppendTotalsSummary(SummaryBody& body, int payeeCount, long long gross, long long gst, long long tax);

// The whole summary of the report file `fileText` (records of `layout`, as the
// writer built them) into `out`: the heading, the sender and payer, one block
// per payee record and the totals.  `out` is emptied first; it is given room for
// every payee block once the first block's length is known.
void WriteReportSummary(CString& out, const ReportLayout& layout, std::string_view fileText, const CString& path,
                        const LocalDateTime& generated, long long gross, long long gst, long long tax);

// The Generate screen's "Generate Summary of ATO File" (button 1003): saves
// g_strC01Summary to a text file the user chooses.  Refuses with "No Summary to
// Print. ..." when there is no summary or no report file was written since the
// last generation began (g_bC01Written 0).  The file is written whole or not at
// all; g_strC01Summary is never changed.  No arguments, no result: everything
// it reports goes to message boxes.
void SaveC01Summary();
