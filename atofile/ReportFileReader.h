// Starting a report from an existing "TPAR.C01" file, in any of its layouts:
// 996 or 704 characters, told apart by the file's first three characters; a
// 996-character file whose first record names "FPAIVV03.0" also carries each
// grant's NANE indicator (position 961).
//
// LoadTparFile() - no arguments; true when payees were loaded.  The start-up
// and new-file flows call it when the user chose to load a "TPAR.C01" file, and
// only a true result makes that file the report's data source (5):
//   1. empties the loaded-file copies (g_strC01Loaded, g_strC01Year,
//      g_astrSenderC01, g_astrPayerC01);
//   2. asks for the file (open dialog); Cancel ends the load with nothing else done;
//   3. reads the file up to its first line feed (or NUL byte);
//   4. checks the record length and the file size, reads the year and asks
//      "Do you want to change the Year?" - Yes runs the year chooser
//      (atofile/YearChooser.h), whose OK year is then used;
//   5. sets the year, its bounds (CFinancialYear), the loaded-file copies of the
//      file's sender and payer (and g_astrPayerReport), and adds one payee with
//      one transaction per payee record (ReadPayeeRecord);
//   6. refreshes the main view and tells how many payees were loaded.
// A file of a single record loads nothing ("No data loaded. ...").  Every
// failure - the file cannot be read, it is not a report file, its last record is
// not a file-total record counting the records read (a record lost, a file cut
// short), its year is not a number, a payee record holds an unreadable number,
// another program shortened the file while it was read - shows its message, resets
// the report and empties the loaded-file copies, so that nothing of a refused
// file is left behind.
#pragma once

#include "platform/CString.h"

#include <string_view>

bool LoadTparFile();

// The records of a file's bytes: the text before the first line feed or NUL
// byte, read record by record.  False when the file is not a report file: it
// does not begin with "996" or "704", a record does not begin with the record
// length, or the text is not a whole number of records.  `text` holds the
// records and `recordLength` their length when true.
bool TakeTparRecords(std::string_view bytes, CString& text, int& recordLength);

// A report year as the file holds it: four digits, 100 to 9999.
bool IsTparYearText(const CString& yearText);

// The payee step: reads payee record `recordIndex` of `text` (record length
// `recordLength`, 704 or 996) as payee `payeeId` and stores it in g_mapPayees
// with one transaction (its id from NextTransId),
// dated 30 June of the report year (g_nYearHighBound - 1) or, for a grant with a
// real date, on the grant date.  Returns false, storing nothing, when the BSB,
// account number, gross, GST or tax withheld is not a whole number (or does not
// fit an int), or, in a "FPAIVV03.0" file, when the NANE indicator is none of
// "Y", "N", "U" or a blank.  Notes `payeeId` as a payee id in use (NotePayeeId)
// in every case.
bool ReadPayeeRecord(const CString& text, int recordLength, int recordIndex, int payeeId);
