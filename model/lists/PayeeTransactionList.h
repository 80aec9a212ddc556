// What the payee screen's transaction list shows and stores: one row of eight
// texts per counted transaction in the report, in ascending id, the payee's
// whole-dollar totals and its no-GST flag.  Qt-free; the screen only puts the
// rows into its list.
#pragma once

#include "model/report/Money.h"
#include "platform/CString.h"

#include <array>
#include <vector>

class CCards;

enum : int { kTransactionListColumns = 8 };

struct PayeeTransactionRow {
    int transId = 0;
    // id, date (dd/mm/yyyy, the same in every time zone), method, cheque id,
    // memo, gross, GST, tax withheld ("%.2f")
    std::array<CString, kTransactionListColumns> texts;
};

struct PayeeTransactionList {
    std::vector<PayeeTransactionRow> rows;
    DollarTotals totals;   // whole dollars, cut toward zero from the sum in cents
    int noGst = 0;         // 1 when a listed transaction has neither GST nor tax withheld
};

// The list of a payee's transactions in the report (counted kinds, include "1").
PayeeTransactionList ListPayeeTransactions(const CCards& payee);

// The rows of a payee's transactions that are available for inclusion (counted
// kinds, include "0"), in ascending id, in the same eight columns.
std::vector<PayeeTransactionRow> ListAvailableTransactions(const CCards& payee);

// Stores the list's totals and no-GST flag in the payee; true when a stored value
// changed (only then is the report modified).
bool StorePayeeTransactionTotals(CCards& payee, const PayeeTransactionList& list);

// The clipboard text of "Copy Table to Clipboard": the heading line, a blank
// line, then each row's columns separated by tabs and ended by "\r\n".
// `heading` is the first line without its "\r\n", the eight column names
// separated by tabs (the available transactions call their third column "Type").
CString TransactionListClipboardText(const std::vector<PayeeTransactionRow>& rows,
                                     const char* heading = "Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax");
