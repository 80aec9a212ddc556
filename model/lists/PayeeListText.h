// Texts that every payee list shows the same way: the payee's name, its role,
// and the table text that "Copy Table to Clipboard" puts on the clipboard.  (The
// ABN in groups is AbnDisplayForm.)
#pragma once

#include "model/lists/ListTable.h"
#include "model/report/Cards.h"
#include "platform/CString.h"

#include <vector>

// An individual is any payee whose m_strIndividual is not "no".
bool IsIndividualPayee(const CCards& payee);
// Individual: surname, then ", " and the first name when there is one;
// entity: the entity name.
CString PayeeListName(const CCards& payee);
// "Individual" or "Entity".
CString PayeeRoleText(const CCards& payee);
// The payee id as the first column shows it (decimal).
CString PayeeIdText(int payeeId);

// One row of a payee list: the payee and its column texts in column order.
struct PayeeRow {
    int payeeId = 0;
    std::vector<CString> texts;
};

// The columns the review lists share: Payee ID, Name, ABN (in groups), Role,
// Payment Type, Street, Suburb.
PayeeRow ReviewPayeeRow(int payeeId, const CCards& payee);

// A ticked row's first column as a payee id: false (and id 0) when the text is
// not a whole number (the lists then show their "does not convert" message).
bool PayeeIdFromRowText(const CString& text, int& id);

// The one-tick rule of the "Edit" buttons: the message for `ticked` rows, or an
// empty text when exactly one row is ticked.
inline constexpr const char* kEditNoTick = "Please place a tick next to the Payee you want to edit.";
inline constexpr const char* kEditManyTicks = "You can only edit one Payee at a time. Please remove multiple ticks.";
CString EditOneTickRefusal(int ticked);

// The clipboard table of payee rows.
CString PayeeRowsCopyText(const CString& header, const std::vector<PayeeRow>& rows);
