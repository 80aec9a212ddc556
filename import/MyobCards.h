// Stage 3 of the MYOB load: every card of the "cards" table becomes a payee
// (CCards) under the card's record ID, not yet in the report (include
// "chosen"), with its name cleaned and, for an individual, split into surname,
// first and second name; its address from the Address records; its ABN, BSB
// and account from the text store; its identifier bits as letters.
#pragma once

#include "import/MyobLoadData.h"

// "Customer", "Supplier", "Employee", "Personal" for 15 to 18; empty for any
// other type (each card gets its own type, never the previous card's).
CString MyobCardTypeText(int type);

// The card name with ". \ // > < ( ) / : ;" turned into blanks, then each pair
// of blanks one blank (one pass each).
CString CleanMyobCardName(const CString& rawName);

struct MyobNameParts {
    CString entityName;
    CString surname;
    CString firstName;
    CString secondName;
};

// The names of an individual card.  `fullName` is "Surname, Given names":
// the comma and the blanks after it are skipped, titles ("Mr ", "Mrs", "Dr & Mrs "
// ...) are removed only as whole words at the start of the given names; the
// first given name is the first name, the rest the second name (all of them
// the first name when they hold "&").  Without a comma, or when the full name
// is the card name itself, the surname is the cleaned card name and the entity
// name is empty.
MyobNameParts SplitMyobIndividualName(const CString& rawName, const CString& fullName);

// A street of several lines to two address lines: line 1 up to the first line
// feed (a carriage return just before it dropped), line 2 the rest, with any
// further line breaks turned into blanks and trailing blanks cut.
void SplitMyobStreet(const CString& street, CString& line1, CString& line2);

// Identifier letters from the four bytes at +198: A..H from the first byte
// (highest bit first), I..P, Q..X, then "Y", "Z" or "YZ" for a last byte of 1, 2, 3.
CString IdentifierLettersFromBits(const unsigned char* bits);

// One card record (466 bytes) to its payee, using the stage's Address and text
// records.  False with `problem` set when the card's record ID is not above 0.
bool MakeMyobPayee(const MyobRecordView& record, const MyobLoadData& data, CCards& payee, CString& problem);

MyobStageOutcome ReadMyobCardTable(CMyobFile& file, const std::string& directory, MyobLoadData& data);
