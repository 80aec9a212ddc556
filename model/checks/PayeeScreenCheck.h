// The field check the payee screen runs on every Update, before anything is
// written to the payee record.  It takes the texts of the screen's fields and
// its ticks, and gives back the cleaned texts (to be written back into the
// controls and, when the check passes, into the record) and one mark per
// field in error, with the reason each is in error.  Every field is examined;
// nothing stops at the first error.
//
// The cleaned texts are the stored form that the "Check All" run
// (CheckPayeeFields) and the report file writers accept: an ABN of eleven
// digits (typed or pasted in its groups, as the payer and sender screens take
// it), a postcode of four, a BSB of six and an account of at most nine digits
// without blanks or "-", a phone without blanks or brackets, an upper
// case state, country, suburb, payment type and statement, an e-mail without
// blanks, and a grant date as two, two and four digits.  Names are trimmed and
// their runs of blanks made one; a comma or a full stop in a name is an error
// here (Check All would turn it into a blank).
//
// Years before 2018: the report file has no payment type, statement, e-mail or
// grant fields, and the screen neither shows nor checks them; their cleaned
// texts are the texts given, and the caller keeps the stored values.
//
// The grant's NANE indicator (years ended 30 June 2025 on): blank, "Y", "N" or
// "U", and blank unless the payment type is "GRANT".  In earlier years the
// screen does not offer it: its text is kept as given, and a payee that is not
// a grant has it cleared.
#pragma once

#include "platform/CString.h"

#include <array>

class CCards;

// Indices of the 27 field marks (1 = in error).
namespace PayeeMark {
enum : int {
    Abn = 0,
    Surname = 1,
    FirstName = 2,
    PaymentType = 3,
    EntityName = 4,
    Line1 = 5,
    Suburb = 6,
    Country = 7,
    Postcode = 8,
    State = 9,
    Phone = 10,
    Bsb = 11,
    Account = 12,
    SecondName = 13,
    GrossTotal = 14,   // set by Update (zero gross), never by the field check
    YourRef = 15,
    TradingName = 16,
    Line2 = 17,
    Nane = 18,
    Email = 19,
    GrantDate = 23,
    GrantName = 24,
    Statement = 25,
    NoAddressConflict = 26,
    Count = 27
};
}

using PayeeMarks = std::array<int, PayeeMark::Count>;
// Why each marked field is in error, in words the user reads beside it; empty
// where the field is not marked.
using PayeeReasons = std::array<CString, PayeeMark::Count>;

// The texts of the payee screen's fields.
struct PayeeScreenFields {
    CString yourRef, surname, entityName, tradingName;
    CString line1, line2, country, suburb, postcode, state;
    CString abn, email, phone, bsb, account;
    CString firstName, secondName;
    CString paymentType, grantDay, grantMonth, grantYear, grantName, statement;
    CString nane;   // the stored form: "", "Y", "N" or "U"
};

// The choices the payee screen offers for the NANE indicator, in their order,
// with the value each stores.
struct NaneChoice {
    const char* text;
    const char* value;
};
inline constexpr NaneChoice kNaneChoices[] = {
    {"Not stated", ""},
    {"Yes", "Y"},
    {"No", "N"},
    {"Don't know", "U"},
};
// The index in kNaneChoices of the choice that stores `value`, or -1 for a
// value that none stores.
int NaneChoiceOf(const CString& value);

struct PayeeScreenTicks {
    bool individual = false;   // "Individual" (else "Entity" when `entity`)
    bool entity = false;
    bool noAddress = false;     // "No Address Available for this Payee"
    bool noFirstName = false;   // "This Payee does not have a First Name"
};

struct PayeeScreenCheck {
    PayeeScreenFields cleaned;
    CString noAddressMark;   // "1" ticked, "0" not
    PayeeMarks marks{};      // mark 14 as it was given
    PayeeReasons reasons;    // by mark: the first rule each marked field broke (none for mark 14)
    bool passed = false;
    bool showNoFirstNameBox = false;   // the box is to be shown (first name missing or one letter)
    bool addressConflict = false;      // no-address ticked while an address was typed
    bool lateFieldsChecked = false;    // payment type, statement, e-mail and grant checked (from 2018)
    bool naneChecked = false;          // the NANE indicator checked (from 2025)
};

inline constexpr const char* kPayeeNoAddressConflict =
    "No Address box ticked however address seems to exist. Untick or remove address.";
inline constexpr const char* kPayeeCorrectHighlighted =
    "Please correct all highlighted entries and press Update again.";
// Why the gross total is marked when Update finds it zero.
inline constexpr const char* kPayeeZeroGrossReason =
    "The Gross is zero: add a transaction, or tick \"Include Zero Gross\" for an amended report.";

// The check.  `previousMarks` supplies mark 14 (gross total), which the check
// keeps; every other mark is decided afresh.  yearEnded bounds the grant
// payment date and decides whether the fields of 2018 on are checked.
PayeeScreenCheck CheckPayeeScreen(const PayeeScreenFields& texts, const PayeeScreenTicks& ticks, int yearEnded,
                                  const PayeeMarks& previousMarks = PayeeMarks{});

// The messages the check shows: the no-address conflict (OK box) and, when it
// did not pass, the summary (warning icon).
void ShowPayeeScreenCheckMessages(const PayeeScreenCheck& check);

// Writes the cleaned values of a passed check into an existing payee record,
// as the screen's Update does: `individual` and `original` are the radio
// marks ("yes"/"no"), `includeZeroGross` the tick.  Before 2018 the payment
// type, statement, e-mail and grant fields keep their stored values.  Before
// 2025 the NANE indicator keeps its stored value, except that a payee whose
// payment type is not "GRANT" has it cleared.  Neither
// the check status nor any step state is touched (the caller's report
// operation decides those).
void StorePayeeScreenValues(CCards& payee, const PayeeScreenCheck& check, const CString& individual,
                            const CString& original, bool noFirstName, int includeZeroGross);

// Fills a fresh record as a new payee's Update does from a passed check: the values as
// StorePayeeScreenValues writes them, and also the id, the entity name in both
// name fields, the card type (the payment type), not yet checked ("0"), in the
// report ("1"), and the payment type, statement, e-mail and grant fields in
// every year (before 2018 the screen holds "PAYMENT" and "N" there).
void StoreNewPayeeScreenValues(CCards& fresh, int payeeId, const PayeeScreenCheck& check, const CString& individual,
                               const CString& original, bool noFirstName);
