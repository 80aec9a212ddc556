#include "model/lists/MainViewState.h"

#include "model/checks/FieldChecks.h"
#include "model/report/Cards.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"

namespace {

// Adds a payee's whole-dollar total to the report's total while that is still
// good (`ok`); false from the first payee total that does not fit.  Ints added
// in 64 bits cannot pass its range.
bool AddToTotal(bool ok, long long& total, int part, bool partOverflow)
{
    if (!ok || partOverflow)
        return false;
    total += part;
    return true;
}

// A total with a payee total that does not fit is told as such, never shown cut.
CString TotalText(bool ok, long long total)
{
    return ok ? CString::Formatted("%lld", total) : CString(kTotalTooLarge);
}

}   // namespace

CString DataSourceText(ReportSource source)
{
    switch (source) {
    case ReportSource::TypedIn:
        return "Data Manually Entered";
    case ReportSource::TabFile:
        return "Data Imported from Tab-Delimited File";
    case ReportSource::Myob:
        return "Data Loaded from MYOB";
    case ReportSource::TparFile:
        return "Data Loaded from TPAR.C01 File";
    default:
        return CString();   // none; an opened working file shows nothing
    }
}

CString DoubleAmpersands(const CString& text)
{
    CString out(text);
    out.Replace("&", "&&");
    return out;
}

MainViewState ComputeMainViewState()
{
    MainViewState v;

    v.payerLine = "You must update this";
    v.senderLine = "You must update this";
    if (g_strSenderName.GetLength() > 1 && g_strStepSender == "2")
        v.senderLine = g_strSenderName;
    if (g_strPayerName.GetLength() > 1 && g_strStepPayer == "2")
        v.payerLine = g_strPayerName;
    v.payerLine = DoubleAmpersands(v.payerLine);
    v.senderLine = DoubleAmpersands(v.senderLine);

    if (g_strStepPayer == "2") {
        v.payerName = DoubleAmpersands(g_strPayerName);
        v.payerAbn = AbnDisplayForm(g_strPayerAbn);
    }

    v.sourceText = DataSourceText(static_cast<ReportSource>(g_nDataSource));

    if (g_nYearEnded > 0) {
        v.yearButtonEnabled = false;
        v.yearText = g_strYearEnded;
    } else {
        v.yearButtonEnabled = true;
    }

    bool grossOk = true, gstOk = true, taxOk = true;
    for (const auto& [id, payee] : g_mapPayees) {
        ++v.totalCount;
        if (payee.GetInclude() != "1")
            continue;
        ++v.includedCount;
        // read in place: copying every payee's transactions would slow each
        // refresh of a large report for nothing
        const std::map<int, Ctran>& trans = payee.m_mapTrans;
        // summed in whole cents, then cut toward zero to whole dollars
        const DollarTotals totals = PayeeTotalsInDollars(trans, "1");
        grossOk = AddToTotal(grossOk, v.grossTotal, totals.gross, totals.grossOverflow);
        gstOk = AddToTotal(gstOk, v.gstTotal, totals.gst, totals.gstOverflow);
        taxOk = AddToTotal(taxOk, v.taxTotal, totals.taxWithheld, totals.taxOverflow);
    }

    v.countText.Format("%d of %d", v.includedCount, v.totalCount);
    v.grossText = TotalText(grossOk, v.grossTotal);
    v.gstText = TotalText(gstOk, v.gstTotal);
    v.taxText = TotalText(taxOk, v.taxTotal);
    v.includedText.Format("%d", v.includedCount);

    const bool reviewDone = g_strStepDuplicateAbn == "2" && g_strStepPayeeFields == "2" && g_strStepManualCheck == "2"
                            && g_strStepNoGst == "2";
    v.reviewRequired = reviewDone ? "No" : "Yes";

    v.generateEnabled = reviewDone && g_strStepPayer == "2" && g_strStepSender == "2";
    v.disabledNoteShown = !v.generateEnabled;
    return v;
}

CString ReviewGateMessage()
{
    if (g_strStepPayer != "2" && g_strStepSender != "2")
        return "You must Update the Sender and the Payer before Reviewing";
    if (g_strStepPayer != "2")
        return "You must Update the Payer before Reviewing";
    if (g_strStepSender != "2")
        return "You Must Update the Sender before Reviewing";
    if (g_bDataFromFile == 1 && g_bIncludedListViewed == 0)
        return "You need to press View the Payees Included List at least once before Reviewing";
    return CString();
}

CString PayeesGuardMessage()
{
    if (g_nYearEnded == 0)
        return "You must specify the Year Ended before adding Payees.";
    return CString();
}
