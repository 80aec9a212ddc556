// The payees the report holds but does not include, as the add-payees choice
// lists them: all of them (choice 1), MYOB suppliers (2) or MYOB cards whose
// identifier letters contain a given run of letters (3).  Qt-free.
#pragma once

#include "platform/CString.h"

#include <array>
#include <map>
#include <vector>

class CCards;

// What the add-payees choice decided (g_nAddPayeesChoice).
enum AddPayeesChoice : int {
    kAddAllNotIncluded = 1,
    kAddSuppliers = 2,
    kAddByIdentifier = 3,
    kAddNewPayee = 4,
    kAddFromTabFile = 5,
};

inline constexpr const char* kEnterIdentifier = "Please enter the Identifier you want to base Card selection on.";

enum : int { kPayeeListColumns = 7 };

struct PayeeListRow {
    int payeeId = 0;
    // id, name, ABN (grouped), "Individual"/"Entity", card type, street, suburb
    std::array<CString, kPayeeListColumns> texts;
};

// The rows in ascending id; another choice lists none.
std::vector<PayeeListRow> ListPayeesNotIncluded(const std::map<int, CCards>& payees, int choice,
                                                const CString& identifier);

// True when one of the payee's transactions in the report has neither GST nor
// tax withheld (the review of transactions without GST must see it).
bool HasIncludedTransactionWithoutGst(const CCards& payee);

CString PayeeListClipboardText(const std::vector<PayeeListRow>& rows);
