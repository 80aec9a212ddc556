// The texts of one payee advice.  Both runs fill them for the payee in hand (the
// payer's once per run) and the writer (AdvicePdf.h) prints them; they keep the
// last payee's values after a run.
//
// The all-payee run also composes each advice's file name from the six parts of
// the naming screen.  Names on the advice and in messages always carry a blank
// between first name and surname; the "_" form is for the file name only.
#pragma once

#include "model/report/Cards.h"
#include "platform/CString.h"

extern CString g_strAdvicePayeeId;
extern CString g_strAdvicePayeeAbn;
extern CString g_strAdviceAddress1;
extern CString g_strAdviceAddress2;
extern CString g_strAdviceLocality;
extern CString g_strAdviceCountry;
extern CString g_strAdviceName;
extern CString g_strAdviceOriginal;
extern CString g_strAdviceGross;
extern CString g_strAdviceGst;
extern CString g_strAdvicePaymentType;
extern CString g_strAdviceGrantName;
extern CString g_strAdviceYourRef;
extern CString g_strAdviceFileName;
extern CString g_strAdvicePayerName;
extern CString g_strAdvicePayerAbn;
extern CString g_strAdvicePayerContact;

// The payee's name as the advice prints it: the entity name, or first name,
// `separator` and surname for an individual; "\" and "/" become blanks.
CString AdvicePayeeName(const CCards& payee, const char* separator);

// Payer fields from the report's payer (ABN in its display form).
void FillPayerAdviceFields();

// Empties every per-payee field and fills it from `payee`.  The ABN stays as held
// (the file name uses it so); FormatAdvicePayeeAbn turns it into its display form.
void FillPayeeAdviceFields(const CCards& payee);
void FormatAdvicePayeeAbn();

// The advice's file name without ".pdf" from the six parts of the naming screen
// (two texts around four field names: "Payee_ID", "ABN", "Payee_Name", "Ref_No",
// "Year", anything else nothing), joined by "_".  Characters no file system takes
// in a name become "_", runs of "_" become one, and a leading or trailing "_"
// goes; a name left empty becomes "Payee_" and the payee's id.  Reads the payee
// fields (ABN still undivided) and g_strYearEnded; the payee's name goes in with
// "_" between first name and surname.
CString ComposeAdviceFileName(const CCards& payee, const CString (&parts)[6]);
