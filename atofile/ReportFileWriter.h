// The writers of the ATO's "TPAR.C01" report file.
//
// What the Generate screen calls:
//   GenerateReportFile()  "Generate File for ATO" (button 1002).  Refuses a report
//                         without a year; otherwise writes the file in the layout
//                         of the report's year (LayoutForYear): "FPAIVV01.0" for a
//                         year ended before 2018, "FPAIVV02.0" for 2018 to 2024,
//                         "FPAIVV03.0" from 2025.
//                         The screen hands it the list of the values the file
//                         will cut (atofile/CutValues.h), which it shows before
//                         anything is written.
//   SaveC01Summary()      "Generate Summary of ATO File" (button 1003), in
//                         atofile/SummaryText.h.
// Both return nothing: everything they report goes to message boxes through the
// platform services (and the list of cut values), and their results are in the
// report state (g_strC01Summary, g_bC01Written).
//
// One run of a writer, on the user-interface thread:
//   1. g_bLoadCancelled and g_bC01Written to 0.  A report without a year is refused.
//   2. Payer check: g_strPayerKey (set from g_strPayerAbn + g_strPayerBranch when
//      empty) must be found by MatchPayerWithList, else the payer message and stop.
//   3. The five header records are built; each record is checked field by field
//      as it is built, and a field that is not exactly its width (a telephone of
//      16 characters, an ABN of 10) stops the run with a message naming the
//      record and the field.
//   4. The progress window ("Progress ...", "Adding Payees to ATO file ...")
//      walks the payees whose include flag is "1" in payee-id order, one step
//      and one pump per payee; Cancel or Escape stops the run silently.  Each
//      payee is refused, stopping the run with a message that names it, when an
//      amount is negative, when a field does not fit its width, and (996 layouts
//      only) with errors #233 payment type, #235 grant date, #234 statement by
//      supplier; in "FPAIVV03.0", a grant whose NANE indicator is none of "Y",
//      "N", "U" or blank is refused by name (a payment's indicator is written
//      blank whatever it holds, as its grant fields are).  The window is closed
//      after the walk.
//   5. FILE-TOTAL.  When the records cut values of the report and a question
//      was given, it is asked with the list of them: false stops the run (no
//      file, nothing else shown), true goes on with the file as built.
//      Then the totals message ("Summary of File: ..."); the save dialog
//      (default "TPAR", "*.C01").  On OK the summary (atofile/SummaryText.h) is
//      stored in g_strC01Summary and the file is saved whole or not at all
//      (temporary file renamed into place).  Success sets g_bC01Written to 1.
// Any stop before the save dialog's OK leaves no file, g_strC01Summary as it was
// and g_bC01Written 0.  A failed save shows the "Sorry1" text (access denied)
// or "... Ref #222." (any other cause); g_strC01Summary then already holds the
// new summary but g_bC01Written stays 0, so the summary cannot be saved.
//
// A second start while a run is under way (the progress window pumps events)
// is ignored.
#pragma once

#include "atofile/ReportLayout.h"
#include "platform/CString.h"
#include "platform/DateTime.h"

#include <functional>

class CutValues;

// Asked with the values the file will cut: true writes the file as it is,
// false goes back (nothing is written).
using CutValuesQuestion = std::function<bool(const CutValues& cuts)>;

// Without a question the file is written as it is, nothing asked.
void GenerateReportFile(const CutValuesQuestion& askAboutCuts = {});
void WriteReportFile996Nane();   // "FPAIVV03.0", 996-character records with the NANE indicator
void WriteReportFile996();       // "FPAIVV02.0", 996-character records
void WriteReportFile704();       // "FPAIVV01.0", 704-character records

// The layout a year's report is written in: "FPAIVV01.0" (704 characters)
// before 2018, "FPAIVV02.0" (996) for 2018 to 2024, "FPAIVV03.0" (996, with the
// NANE indicator) from 2025.  Its `version` names it to the user.
const ReportLayout& LayoutForYear(int yearEnded);

// ---- the file text without dialogs (used by the writers; also for tests and
// measurements).  Reads the report state only (and g_bLoadCancelled, below).
struct ReportFileBuild {
    enum class Outcome { Built, Cancelled, Refused };
    Outcome outcome = Outcome::Refused;
    std::string fileText;   // the whole file when Built
    CString refusal;        // the message to show when Refused
    int payeeCount = 0;     // payee records written
    long long gross = 0, tax = 0, gst = 0;
    LocalDateTime generated;   // taken right after the SOFTWARE record was built
};

// Builds the records and the totals (the summary is made from the records at
// the save, atofile/SummaryText.h).  With `withProgress` the
// payee walk runs under the progress window (step, pump and Cancel test per
// payee; Cancel sets g_bLoadCancelled to 1, which the writers put back to 0);
// without, nothing can cancel it.  Shows nothing: a refusal comes back as its
// message text.  With `cuts`, the values each record cuts are noted there as
// the record is built (atofile/CutValues.h).
ReportFileBuild BuildReportFile(const ReportLayout& layout, bool withProgress = true, CutValues* cuts = nullptr);

// The name a payee is given in messages: "payee 12 (Smith, John)".
CString PayeeNameForMessages(const class CCards& payee);
