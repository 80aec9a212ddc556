// Stage 6 of the MYOB load: the cash transactions ("ctran").  Records are read
// in the order of their index keys; each becomes a Ctran with its date tested
// against the financial year, its memo, its amounts (DeriveMyobAmounts) and its
// payee.  A Spend Money line takes the card of its entry's header: the links
// are resolved after every header of the table is known, so the order of
// headers and lines in the file does not matter.  In-year transactions hang on
// the payees made from the cards; those whose card is no payee are counted.
#pragma once

#include "import/MyobLoadData.h"

// A Spend Money line whose entry's header has no card, and one whose entry has
// no header at all.  Card record IDs are always above 0, so no card can carry
// either marker.
constexpr int kMyobHeaderWithoutCard = -987656;
constexpr int kMyobLineWithoutHeader = -9876543;

struct MyobAmounts {
    double gross = 0.0;
    double gst = 0.0;
    double taxWithheld = 0.0;
    double billTaxShare = 0.0;
    bool damaged = false;   // the bill's tax share came out of range
};

// The report amounts of one cash transaction.  Pay Bills (31) with a payee
// above 0: from the amount paid A and the paid bill's tax share (only a bill of
// status 27 yields amounts); Spend Money (22) lines (line above 0): from the
// amounts before (A) and after (B) GST or withholding.  A sign text of "1"
// negates the amounts.  A bill whose amount with tax is 0 gives a share of 0; a
// share that comes out of range (not a sound amount) is damage: `damaged` is
// set and the load refuses the file.
MyobAmounts DeriveMyobAmounts(int type, int payee, int line, double a, double b, int billId, const CString& signText,
                              const std::map<int, CTest1>& invoices);

// The record addresses of the ctran index in key order: a leaf key of 1 is
// settled by the key that follows it on its page (and, below index levels, by
// its parent's key); of several addresses under one key only the highest is read.
std::vector<int> MyobTransactionOrder(const MyobIndexWalk& walk);

MyobStageOutcome ReadMyobTransactionTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
