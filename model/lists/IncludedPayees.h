// The list of payees included in the report: its rows, counts and totals, and
// the changes made from it (remove, un-check all, check all).  No window: the
// screen shows what these return and marks the document modified when a
// result says `modified`.
#pragma once

#include "platform/CString.h"

#include <array>
#include <vector>

// Column texts of one row, in column order: Payee ID, Your Ref, Name, ABN (in
// groups), Role, Payment Type, TPAR Gross, TPAR GST, TPAR Tax, Checked.
struct IncludedPayeeRow {
    int payeeId = 0;
    std::array<CString, 10> texts;
    int gross = 0;
    int gst = 0;
    int tax = 0;
};

struct IncludedPayeesList {
    std::vector<IncludedPayeeRow> rows;   // ascending payee id
    int includedCount = 0;                // rows
    int notIncludedCount = 0;             // payees of the report that are not rows
    int checkedCount = 0;                 // rows whose Checked text is "Done"
    long long grossTotal = 0;             // sums of the rows' whole dollars
    long long gstTotal = 0;
    long long taxTotal = 0;
    // The texts of the count and total boxes ("%d"); a total with a row whose
    // own total does not fit is kTotalTooLarge, as that row's text is.
    CString includedText, notIncludedText, checkedText, grossText, gstText, taxText;
    bool keepIdOrder = false;   // a payee typed in by hand was just added: do not sort
    int renumberedPayees = 0;   // payees with an id below 1 given fresh ids
    bool modified = false;      // a stored value changed
};

// The Checked column: "4" Done, "3" Error, "2" Warning, anything else No.
CString IncludedCheckedText(const CString& checkStatus);

// Rebuilds the list from the report.  Payees whose id is below 1 first get
// fresh ids, with their transactions (nothing is erased).  Each listed payee's
// no-GST, has-gross and zero-gross marks are brought up to date.  Records the
// number of rows (g_nPayeesListed) and clears g_nAddPayeesChoice and
// g_bPayeesChanged; with a payee just typed in (choice 4) the list keeps id order
// and the shared sort column becomes 0.
IncludedPayeesList FillIncludedPayees();

// Gives every payee whose id is below 1 a fresh id; its transactions go with it
// (those that named the old id name the new one).  Returns the number renumbered.
int RenumberPayeesBelowOne();

// "Where TPAR Gross = 0": ticked, ticks every row whose TPAR Gross text is "0"
// and leaves the other ticks; cleared, unticks every row.  `grossTexts` holds
// the rows' TPAR Gross texts in list order.
std::vector<bool> TicksWhereGrossZero(const std::vector<CString>& grossTexts, std::vector<bool> ticks, bool boxTicked);

inline constexpr const char* kIncludedCopyHeader =
    "Payee ID\tYour Ref\tName\tABN\tRole\tPayment_Type\tGross\tGST\tTax\tChecked";
CString IncludedPayeesCopyText(const IncludedPayeesList& list);

// "Edit Payee" with one ticked row: hands the payee to the payee screen
// (g_nEditPayeeId) with the transaction list sorted by its first column
// ascending and the change flag cleared, so that g_bPayeesChanged afterwards
// tells whether to refill.
void BeginPayeeEdit(int payeeId);

// Remove Payee(s).
inline constexpr const char* kRemoveNoTick = "Please place a tick next to the Payees you want to Remove";
inline constexpr const char* kIdNotConverted = "ID does not convert to a valid integer.";
// The question asked before removing `ticked` payees.
CString RemoveQuestion(int ticked);
struct RemoveOutcome {
    int removed = 0;             // payees set to "0"
    CString message;             // shown after the removal (an id that does not convert)
    int lastRemovedIndex = -1;   // row index of the last row removed
    bool modified = false;
};
// Sets the include flag of each ticked row's payee to "0", in row order; a row
// id that does not convert ends the removal there (those before stay removed).
// An id no longer in the report is passed over.  Sets g_bPayeesChanged.
RemoveOutcome RemovePayees(const std::vector<CString>& tickedIdTexts, const std::vector<int>& tickedRowIndexes = {});
// The row to bring into view after a removal: the one before the last removed,
// or the last row when that lies beyond the new list.
int RowToShowAfterRemove(int lastRemovedIndex, int rowCount);

// Un-Check All: every payee of the report, included or not, back to check
// status "1"; true when a status changed.
bool UncheckAllPayees();

// Check All: runs the check of every included payee and returns the message to
// show after the list is refilled.
inline constexpr const char* kCheckNothing = "There are no Payees to Check.";
inline constexpr const char* kCheckErrorsIncluded =
    "Completed - Errors were detected. \n\nSort the List by the Checked column to move all Payees "
    "that need to be Updated to the top or bottom of the List for easy identification.\n\nSelect "
    "one at a time and click Edit Payee. Once opened, click Update to highlight any errors. ";
inline constexpr const char* kCheckAllPassed = "All Checked and no errors detected.";
CString CheckAllIncludedPayees();
// The message for a check result ("3", "2", anything else).
CString IncludedCheckMessage(const CString& checkResult);
