// The report that is being prepared and the settings of the running program:
// plain program-wide objects, read and assigned directly by every screen, loader
// and writer.  ResetReport (ResetReport.h) returns the report part to its reset
// values; the working file saves and restores most of it.
//
// Flags are ints holding 0 or 1.  Step states are strings: "" never touched,
// "0" not done or being checked, "1" needs attention, "2" done.  Day serials
// count days since 30 December 1899.
#pragma once

#include "model/report/Cards.h"
#include "model/report/MyobRecords.h"
#include "model/report/Payers.h"
#include "model/report/Tran.h"
#include "platform/CString.h"

#include <array>
#include <map>
#include <utility>

// --- Year and financial period
extern int g_nYearEnded;         // 0 = not chosen
extern CString g_strYearEnded;   // "2012" ...
extern CString g_strYearPrevious;
extern int g_nYearLowBound;    // day serial of 30 June of the year before (exclusive)
extern int g_nYearHighBound;   // day serial of 1 July of the year (exclusive)
extern int g_bC01YearChange;

// --- Data source, source file and document title
extern int g_nDataSource;   // 0 none, 1 typed in, 2 tab-delimited, 3 MYOB, 4 working file, 5 TPAR.C01
extern int g_bDataFromFile;
extern CString g_strSourcePathName;
extern CString g_strSourceFile;
extern CString g_strSourceFolder;
extern CString g_strSourceFileName;
extern CString g_strFileTitle;   // "untitled" at start, "Untitled" after a reset
extern int g_bWrongFormat;
extern CString g_strMyobLoaded;   // "yes" after a MYOB load
extern CString g_strC01Loaded;    // "Yes" after a TPAR.C01 load (kept by the reset)
extern CString g_strC01Year;      // kept by the reset

// --- Step states and review
extern CString g_strStepPayer;
extern CString g_strStepSender;
extern CString g_strStepPayeeFields;
extern CString g_strStepNoGst;
extern CString g_strStepDuplicateAbn;
extern CString g_strStepManualCheck;
extern CString g_strPayeeCheckResult;   // "0" running, "1" all passed, "2" errors, "3" nothing to check
extern int g_bDuplicateAbnsAccepted;
extern int g_bIncludedListViewed;

// --- Sender (19 fields, in this order)
extern CString g_strSenderName;
extern CString g_strSenderAbn;
extern CString g_strSenderStreetLine1;
extern CString g_strSenderStreetLine2;
extern CString g_strSenderStreetSuburb;
extern CString g_strSenderStreetState;
extern CString g_strSenderStreetPostcode;
extern CString g_strSenderStreetCountry;
extern CString g_strSenderPostalLine1;
extern CString g_strSenderPostalLine2;
extern CString g_strSenderPostalSuburb;
extern CString g_strSenderPostalState;
extern CString g_strSenderPostalPostcode;
extern CString g_strSenderPostalCountry;
extern CString g_strSenderContact;
extern CString g_strSenderPhone;
extern CString g_strSenderFax;
extern CString g_strSenderEmail;
extern CString g_strSenderGatewayId;
extern CString g_astrSenderReport[27];   // [0..18] the fields, [19] "checked"
extern CString g_astrSenderC01[20];      // kept by the reset

// --- Payer block (21 slots, in this order)
extern CString g_strPayerName;
extern CString g_strPayerAbn;
extern CString g_strPayerTradingName;
extern CString g_strPayerBranch;
extern CString g_strPayerLine1;
extern CString g_strPayerLine2;
extern CString g_strPayerSuburb;
extern CString g_strPayerState;
extern CString g_strPayerPostcode;
extern CString g_strPayerCountry;
extern CString g_strPayerContact;
extern CString g_strPayerPhone;
extern CString g_strPayerFax;
extern CString g_strPayerSpare1;
extern CString g_strPayerSpare2;
extern CString g_strPayerSpare3;
extern CString g_strPayerSpare4;
extern CString g_strPayerEmail;
extern CString g_strPayerSpare5;
extern CString g_strPayerReserved;   // slot 19: always empty
extern CString g_strPayerRef;
extern CString g_astrPayerReport[27];   // [0..18] the fields, [19] "checked", [20] the reference
extern CString g_astrPayerC01[21];      // kept by the reset
extern CString g_astrPayerEdit[21];     // the Edit Payer screen's working copy; not reset, not saved
extern CString g_strPayerKey;           // ABN + branch of the report's payer
extern CString g_strPayerEditKey;
extern int g_bPayerListEditing;
extern int g_nPayerLookupResult;   // 0 found, 2 not found
extern int g_bC01PayerHintShown;
extern CString g_strPayerListExportPath;

// --- Payees and transactions
extern std::map<int, CCards> g_mapPayees;
extern int g_nLastPayeeId;
extern int g_nLastTransId;
extern int g_nCurrentPayeeId;
extern int g_nCurrentTransId;
extern int g_nEditPayeeId;
extern int g_nTransListPayeeId;
extern int g_nPayeesIncluded;
extern int g_nPayeesListed;
extern int g_bPayeesChanged;
extern int g_nAddPayeesChoice;
extern CString g_strCardIdentifier;
extern int g_bAllPayeesTicked;
extern int g_bAllTransTicked;
extern int g_anPayeeFieldMark[27];
extern int g_nSortColumn;            // 1
extern int g_bSortAscending;         // 1
extern int g_nSortColumnOther;       // 1
extern int g_bSortAscendingOther;    // 1
extern CString g_strLookupAbn;       // kept by the reset
extern CString g_strLookupName;      // kept by the reset
extern CString g_strLookupMatches;   // the last ABN Lookup search's text; kept by the reset, not saved

// --- Loading state and MYOB staging maps
extern int g_bMyobFileRejected;
extern int g_bLoadAborted;
extern int g_bLoadCancelled;
extern int g_nUnlinkedTrans;
extern int g_bMyobSpendMoneyFlag;
extern int g_bImportFromAddPayees;
extern std::map<int, alpha> g_mapAlpha;
extern std::map<int, Addr> g_mapAddr;
extern std::map<int, Memo> g_mapMemo;
extern std::map<int, CTest1> g_mapInvoices;
extern std::map<int, Ctran> g_mapMyobTrans;
extern std::map<int, std::pair<int, int>> g_mapTransLinks;

// --- Report file and summary
extern CString g_strC01Summary;
extern int g_bC01Written;   // kept by the reset

// --- Payee advices
extern CString g_strAdviceDate;
extern CString g_strAdviceSingle;
extern CString g_strAdviceSingleDone;
extern CString g_strAdvicePath;
extern CString g_strAdviceTemplate;
extern CString g_astrAdviceNamePart[6];   // kept by the reset
extern int g_bAdvicesCancelled;
extern int g_bAdviceFailed;
extern int g_bFolderDialogCancelled;
extern CString g_strChosenFolder;    // kept by the reset
extern CString g_strFolderPurpose;   // kept by the reset

// --- Payer list (kept by the reset)
extern std::map<CString, CPayers> g_mapPayers;

// --- Preferences and folders (never reset, never saved with a report)
extern CString g_strDefaultFolder;
extern CString g_strPathSavedFiles;
extern CString g_strPathPdfAdvices;
extern CString g_strPathC01Files;       // registry value "Path PayerList File"
extern CString g_strPathPayerList;      // registry value "Path Saved C01 Files"
extern CString g_strPrefToolTips;       // "1"
extern CString g_strPrefConfirmExit;    // "2"
extern CString g_strPrefCheckUpdates;   // "2"
extern CString g_strPrefSet;
extern CString g_strPrefSet1;

// --- Version and web access
extern CString g_strProductVersion;
extern int g_nRunVersion;
extern CString g_strRunVersion;   // reset and saved with the report
extern CString g_strVersionLabel;
extern CString g_strLatestVersion;
extern int g_nLatestVersion;       // reset and saved with the report
extern int g_bUpdateCheckFailed;   // reset and saved with the report
extern CString g_strUrlVersionCheck;
extern int g_nConnectTimeout;    // 20 seconds
extern int g_nTransferTimeout;   // 30 seconds
extern int g_bProxyEnabled;
extern int g_nProxyPort;
extern CString g_strProxyType;
extern CString g_strProxyHost;
extern CString g_strProxyUser;
extern CString g_strProxyPassword;

// The 19 sender fields in their fixed order.
std::array<CString*, 19> SenderFields();
// The 21 slots of the payer block in their fixed order (slot 19 the reserved one).
std::array<CString*, 21> PayerBlock();
