/*
 * Builds the manual review list: one row of 28 texts for each included payee, in id order, under
 * the titles from ManualReviewColumnTitles. Filling the list also writes each payee's stored
 * whole-dollar totals back when they differ from its counted transactions, and the returned
 * modified flag tells the screen to mark the document changed. It clears g_nAddPayeesChoice and
 * g_bPayeesChanged, and ManualReviewDone marks the manual-check step.
 */
#include "model/lists/ManualReview.h"

#include "model/checks/FieldChecks.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"

const std::array<const char*, kManualReviewColumns>& ManualReviewColumnTitles()
{
    // The table is built once, on first call. Its order must match the positions of row.texts in
    // FillManualReview, since copy and display pair titles and texts by index.
    static const std::array<const char*, kManualReviewColumns> titles = {
        "Payee ID",     "ABN",         "Payment_Type", "Role",         "Entity Name",
        "Surname",      "First Name",  "Sec Name",     "Trading Name", "Add Line1",
        "Add Line2",    "Suburb/City", "PCode",        "State",        "Country",
        "Phone",        "Email",       "BSB",          "Account No.",  "Original",
        "Grant Day",    "Grant Month", "Grant Year",   "Grant Name",   "Statement by Supplier",
        "Gross (incl)", "GST",         "Tax"};
    return titles;
}

ManualReviewList FillManualReview()
{
    ManualReviewList list;
    list.rows.reserve(g_mapPayees.size());
    for (auto& [id, p] : g_mapPayees) {
        if (p.m_strInclude != "1")
            continue;
        const DollarTotals totals = PayeeTotalsInDollars(p.m_mapTrans, "1");
        // The totals are stored only when one of them differs, so a report already up to date is
        // not marked modified. The row's money columns then show the stored values, so the screen
        // and the payee agree.
        if (p.m_nGross != totals.gross || p.m_nGst != totals.gst || p.m_nTaxWithheld != totals.taxWithheld) {
            p.m_nGross = totals.gross;
            p.m_nGst = totals.gst;
            p.m_nTaxWithheld = totals.taxWithheld;
            list.modified = true;
        }
        // An individual shows surname, first name and second name, with the entity name blank; any
        // other payee shows only the entity name. Each row therefore leaves one of the two name
        // groups empty.
        const bool individual = IsIndividualPayee(p);
        ManualReviewRow row;
        row.payeeId = id;
        row.texts = {PayeeIdText(id),
                     AbnDisplayForm(p.m_strAbn),
                     p.m_strPaymentType,
                     PayeeRoleText(p),
                     individual ? CString() : p.m_strEntityName,
                     individual ? p.m_strSurname : CString(),
                     individual ? p.m_strFirstName : CString(),
                     individual ? p.m_strSecondName : CString(),
                     p.m_strTradingName,
                     p.m_strAddressLine1,
                     p.m_strAddressLine2,
                     p.m_strSuburb,
                     p.m_strPostcode,
                     p.m_strState,
                     p.m_strCountry,
                     p.m_strPhone,
                     p.m_strEmail,
                     p.m_strBsb,
                     p.m_strAccountNumber,
                     p.m_strOriginal,
                     p.m_strGrantDay,
                     p.m_strGrantMonth,
                     p.m_strGrantYear,
                     p.m_strGrantName,
                     p.m_strStatementBySupplier,
                     DollarTotalText(p.m_nGross, totals.grossOverflow),
                     DollarTotalText(p.m_nGst, totals.gstOverflow),
                     DollarTotalText(p.m_nTaxWithheld, totals.taxOverflow)};
        list.rows.push_back(std::move(row));
    }
    // The count text is the number of rows, that is, of included payees, not of all payees in the
    // report.
    list.countText = CString::Formatted("%d", static_cast<int>(list.rows.size()));
    g_nAddPayeesChoice = 0;
    g_bPayeesChanged = 0;
    return list;
}

CString ManualReviewCopyText(const ManualReviewList& list)
{
    return RowsCopyText(kManualReviewCopyHeader, list.rows);
}

bool ManualReviewDone()
{
    // Sets the manual-check step to "2", one of the four review steps that ComputeMainViewState
    // needs at "2" before Review Required reads No. Returns what SetStepState returns.
    return SetStepState(g_strStepManualCheck, "2");
}
