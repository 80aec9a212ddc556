/*
 * Turns payee records and list rows into the texts the payee lists show and copy. It builds a
 * payee's list name, role and id text, and tab-separated copy text by splitting a header at its
 * tabs and passing the headings and row texts to ListTableText. It also reads a payee id back from
 * a row's text and gives the refusal for an edit asked with other than one ticked row.
 */
#include "model/PayeeListText.h"

#include "model/FieldChecks.h"
#include "model/ListTable.h"

bool IsIndividualPayee(const CCards& payee)
{
    // Any value other than exactly "no" counts as an individual, so an empty or unexpected flag
    // gives the surname form of the name.
    return payee.m_strIndividual != "no";
}

CString PayeeListName(const CCards& payee)
{
    if (!IsIndividualPayee(payee))
        return payee.m_strEntityName;
    if (payee.m_strFirstName.IsEmpty())
        return payee.m_strSurname;
    // Surname "Smith" with first name "Ann" gives "Smith, Ann"; with no first name it is just
    // "Smith".
    return payee.m_strSurname + ", " + payee.m_strFirstName;
}

CString PayeeRoleText(const CCards& payee)
{
    return IsIndividualPayee(payee) ? CString("Individual") : CString("Entity");
}

CString PayeeIdText(int payeeId)
{
    return CString::Formatted("%d", payeeId);
}

CString ListCopyText(const CString& header, const std::vector<std::vector<CString>>& rows)
{
    std::vector<CString> headings;
    int start = 0;
    // Each pass takes the text before the next tab; the heading after the last tab is added after
    // the loop, so "A\tB" gives "A" and "B", and a header with no tab gives one heading.
    for (int tab = header.Find('\t'); tab >= 0; tab = header.Find('\t', start)) {
        headings.push_back(header.Mid(start, tab - start));
        start = tab + 1;
    }
    headings.push_back(header.Mid(start));
    return ListTableText(headings, rows);
}

bool PayeeIdFromRowText(const CString& text, int& id)
{
    // Set to 0 first so a refused text leaves 0 rather than whatever the caller held.
    id = 0;
    if (text.IsEmpty() || !IsWholeNumber(text))
        return false;
    id = StrToIntChecked(text);
    return true;
}

CString EditOneTickRefusal(int ticked)
{
    if (ticked <= 0)
        return kEditNoTick;
    if (ticked > 1)
        return kEditManyTicks;
    // Exactly one ticked row: the empty text means no refusal.
    return CString();
}

CString PayeeRowsCopyText(const CString& header, const std::vector<PayeeRow>& rows)
{
    std::vector<std::vector<CString>> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows)
        texts.push_back(row.texts);
    return ListCopyText(header, texts);
}
