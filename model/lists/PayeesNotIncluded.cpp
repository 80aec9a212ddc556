/*
 * Picks the payees that are not included and that the add-payees choice selects, and gives each
 * one a seven-column row in the map's ascending id order. HasIncludedTransactionWithoutGst uses
 * the same no-GST test as the transaction list.
 */
#include "model/lists/PayeesNotIncluded.h"

#include "model/checks/FieldChecks.h"
#include "model/lists/ListTable.h"
#include "model/lists/PayeeListText.h"
#include "model/report/Cards.h"
#include "model/report/Tran.h"

std::vector<PayeeListRow> ListPayeesNotIncluded(const std::map<int, CCards>& payees, int choice,
                                                const CString& identifier)
{
    std::vector<PayeeListRow> rows;
    for (const auto& [id, p] : payees) {
        // Any include text other than "1" counts as not included.
        if (p.m_strInclude == "1")
            continue;
        bool listed = false;
        switch (choice) {
        case kAddAllNotIncluded:
            // Choice 1 still leaves out ids of 0 or below.
            listed = id > 0;
            break;
        case kAddSuppliers:
            listed = p.m_strCardType == "Supplier";
            break;
        case kAddByIdentifier:
            // ContainsText answers with a text, so its result is compared with "yes".
            listed = ContainsText(p.m_strIdentifiers, identifier) == "yes";
            break;
        // Choices 4 and 5, like any other number, leave listed false, so the list comes back
        // empty.
        default:
            break;
        }
        if (!listed)
            continue;
        PayeeListRow row;
        row.payeeId = id;
        // The fifth column holds the card type, where the review lists show the payment type; the
        // clipboard header names it "Type".
        row.texts = {CString::Formatted("%d", id),
                     PayeeListName(p),
                     AbnDisplayForm(p.m_strAbn),
                     PayeeRoleText(p),
                     p.m_strCardType,
                     p.m_strAddressLine1,
                     p.m_strSuburb};
        rows.push_back(std::move(row));
    }
    return rows;
}

bool HasIncludedTransactionWithoutGst(const CCards& payee)
{
    for (const auto& [id, t] : payee.m_mapTrans) {
        (void)id;
        // Both conditions are needed: a zero-GST transaction that does not count in the report is
        // ignored.
        if (t.CountsInReport() && t.GetGst() + t.GetTaxWithheld() == 0.0)
            return true;
    }
    return false;
}

CString PayeeListClipboardText(const std::vector<PayeeListRow>& rows)
{
    return RowsCopyText("Payee ID\tName\tABN\tRole\tType\tStreet\tSuburb", rows);
}
