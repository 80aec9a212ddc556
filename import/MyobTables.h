// Stages 1, 2, 4 and 5 of the MYOB load: the text store ("alpha"), the
// addresses ("addr"), the memos ("memo") and the purchases ("inv"), each read
// into the load's own maps (MyobLoadData) with the cleaning the card and
// transaction stages rely on.
#pragma once

#include "import/MyobLoadData.h"

// Amounts beyond this many dollars, or not finite, are damage.
constexpr double kMyobMaxAmount = 1e9;
// True when the amount is a finite number of at most kMyobMaxAmount dollars.
bool IsSoundMyobAmount(double amount);

// --- cleaning rules
// A 7-character BSB loses its 4th character (ddd-ddd); other lengths stay.
CString CleanMyobBsb(const CString& text);
// A 14-character ABN loses its 3rd, 7th and 11th characters (dd ddd ddd ddd); other lengths stay.
CString CleanMyobAbn(const CString& text);
// Street: "." and "," become blanks, then each pair of blanks one blank (one pass).
CString CleanMyobStreet(const CString& text);
// Suburb: as the street, then upper case.
CString CleanMyobSuburb(const CString& text);
// State: ".", "," and blanks removed, upper case.
CString CleanMyobState(const CString& text);
// Phone: blanks, "(" and ")" removed.
CString CleanMyobPhone(const CString& text);

// --- one record to its record class
alpha MakeMyobAlpha(const MyobRecordView& record);
Addr MakeMyobAddr(const MyobRecordView& record);
Memo MakeMyobMemo(const MyobRecordView& record);
// False with `problem` set when an amount the load reads is damaged.
bool MakeMyobBill(const MyobRecordView& record, CTest1& bill, CString& problem);

// --- the stages (the file open, its directory block read)
MyobStageOutcome ReadMyobAlphaTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
// After its walk, also stores an empty address under ID 0 (a card without an address finds it).
MyobStageOutcome ReadMyobAddressTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
MyobStageOutcome ReadMyobMemoTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
MyobStageOutcome ReadMyobInvoiceTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
