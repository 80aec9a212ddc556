/*
 * Reads the three amount boxes of the new and edit transaction screens and applies the gross rules
 * to them. ReadTransactionAmounts parses each box through ReadAmountText and stops at the first
 * that fails. It then passes the values to TransactionAmountRefusal. Every failure shows one OK
 * box and returns no value.
 */
#include "model/checks/TransactionAmounts.h"

#include "platform/Numbers.h"
#include "platform/Services.h"

CString TransactionAmountRefusal(const TransactionAmountValues& a, TransactionScreen screen)
{
    const bool isNew = screen == TransactionScreen::New;
    if (isNew && a.gross == 0.0)
        return kGrossMustBeAboveZero;
    const double gstAllowance = isNew ? 1.0 : 2.0;
    // Only one branch runs, chosen by which of GST and tax are above zero. For example, gross 110
    // with GST 10.1: 111.1 > 111 is refused on the new screen, but passes on the edit screen,
    // where the limit is 112.
    if (a.gst > 0.0 && a.tax == 0.0) {
        if (a.gst * 11 > a.gross + gstAllowance)
            return kGrossMustIncludeGst;
    } else if (a.gst == 0.0 && a.tax > 0.0) {
        // For example, tax 50 with gross 95: 97.05 > 97, so it is refused.
        if (a.tax * 1.941 > a.gross + 2)
            return kGrossMustIncludeTax;
    } else if (a.gst > 0.0 && a.tax > 0.0) {
        if (a.tax * 1.941 + a.gst * 11 > a.gross + 3)
            return isNew ? kGrossMustIncludeBothNew : kGrossMustIncludeBothEdit;
    }
    return CString();
}

std::optional<double> ReadAmountText(const CString& text)
{
    const std::string_view s(text.View());
    if (s.empty())
        return 0.0;
    double value = 0.0;
    size_t consumed = 0;
    // The whole text must be consumed, so "12.5x" is refused.
    if (!ParseDoubleC(s, value, &consumed) || consumed != s.size()) {
        AfxMessageBox(kCheckAmounts, MB_OK);
        return std::nullopt;
    }
    return value;
}

std::optional<TransactionAmountValues> ReadTransactionAmounts(const CString& grossText, const CString& gstText,
                                                              const CString& taxText, TransactionScreen screen)
{
    TransactionAmountValues a;
    const auto gross = ReadAmountText(grossText);
    if (!gross)
        return std::nullopt;
    a.gross = *gross;
    if (screen == TransactionScreen::New && a.gross == 0.0) {
        AfxMessageBox(kGrossMustBeAboveZero, MB_OK);
        return std::nullopt;
    }
    const auto gst = ReadAmountText(gstText);
    if (!gst)
        return std::nullopt;
    const auto tax = ReadAmountText(taxText);
    if (!tax)
        return std::nullopt;
    a.gst = *gst;
    a.tax = *tax;
    const CString refusal = TransactionAmountRefusal(a, screen);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK);
        return std::nullopt;
    }
    return a;
}
