/*
 * Builds the column texts that the payee lists share from a CCards record. Name and role both
 * depend on IsIndividualPayee. ReviewPayeeRow puts seven texts in column order, and the id and
 * tick helpers turn a ticked row back into a payee id or into a refusal message.
 */
#include "model/lists/PayeeListText.h"

#include "model/checks/FieldChecks.h"

bool IsIndividualPayee(const CCards& payee)
{
    // Only the exact text "no" marks an entity, so an empty or unexpected value counts as an
    // individual.
    return payee.m_strIndividual != "no";
}

CString PayeeListName(const CCards& payee)
{
    if (!IsIndividualPayee(payee))
        return payee.m_strEntityName;
    if (payee.m_strFirstName.IsEmpty())
        return payee.m_strSurname;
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

PayeeRow ReviewPayeeRow(int payeeId, const CCards& payee)
{
    return {payeeId,
            {PayeeIdText(payeeId), PayeeListName(payee), AbnDisplayForm(payee.m_strAbn), PayeeRoleText(payee),
             payee.m_strPaymentType, payee.m_strAddressLine1, payee.m_strSuburb}};
}

bool PayeeIdFromRowText(const CString& text, int& id)
{
    // The id is reset first, so a refused text never leaves the caller's earlier value in it.
    id = 0;
    // An empty cell is refused before IsWholeNumber is asked about it.
    if (text.IsEmpty() || !IsWholeNumber(text))
        return false;
    id = StrToIntChecked(text);
    return true;
}

CString EditOneTickRefusal(int ticked)
{
    // A count of 0 or less gets the no-tick message and 2 or more gets the many-ticks message.
    // Only 1 falls through to the empty text.
    if (ticked <= 0)
        return kEditNoTick;
    if (ticked > 1)
        return kEditManyTicks;
    return CString();
}

CString PayeeRowsCopyText(const CString& header, const std::vector<PayeeRow>& rows)
{
    return RowsCopyText(header, rows);
}
