// Definitions of the program-wide report state with the values it has at program start.
// Objects are constructed in this order and destroyed in the reverse order at exit.
#include "model/report/ReportState.h"

// --- Year and financial period
int g_nYearEnded = 0;
// Starts empty, so both the year text and g_nYearEnded read as no year chosen.
CString g_strYearEnded;
CString g_strYearPrevious;
// Both bounds start at 0, so the exclusive test low < d < high matches no date until a year sets
// them.
int g_nYearLowBound = 0;
int g_nYearHighBound = 0;
int g_bC01YearChange = 0;

// --- Data source, source file and document title
int g_nDataSource = 0;
int g_bDataFromFile = 0;
CString g_strSourcePathName;
CString g_strSourceFile;
CString g_strSourceFolder;
CString g_strSourceFileName;
// Begins as "untitled", while all the other source texts start empty.
CString g_strFileTitle = "untitled";
int g_bWrongFormat = 0;
CString g_strMyobLoaded;
CString g_strC01Loaded;
CString g_strC01Year;

// --- Step states and review
CString g_strStepPayer;
CString g_strStepSender;
CString g_strStepPayeeFields;
CString g_strStepNoGst;
CString g_strStepDuplicateAbn;
CString g_strStepManualCheck;
CString g_strPayeeCheckResult;
int g_bDuplicateAbnsAccepted = 0;
int g_bIncludedListViewed = 0;

// --- Sender (19 fields, in this order)
CString g_strSenderName;
CString g_strSenderAbn;
CString g_strSenderStreetLine1;
CString g_strSenderStreetLine2;
CString g_strSenderStreetSuburb;
CString g_strSenderStreetState;
CString g_strSenderStreetPostcode;
CString g_strSenderStreetCountry;
CString g_strSenderPostalLine1;
CString g_strSenderPostalLine2;
CString g_strSenderPostalSuburb;
CString g_strSenderPostalState;
CString g_strSenderPostalPostcode;
CString g_strSenderPostalCountry;
CString g_strSenderContact;
CString g_strSenderPhone;
CString g_strSenderFax;
CString g_strSenderEmail;
CString g_strSenderGatewayId;
// 27 slots hold the 19 fields and the "checked" mark; slots 20 to 26 start empty.
CString g_astrSenderReport[27];
CString g_astrSenderC01[20];

// --- Payer block (21 slots, in this order)
CString g_strPayerName;
CString g_strPayerAbn;
CString g_strPayerTradingName;
CString g_strPayerBranch;
CString g_strPayerLine1;
CString g_strPayerLine2;
CString g_strPayerSuburb;
CString g_strPayerState;
CString g_strPayerPostcode;
CString g_strPayerCountry;
CString g_strPayerContact;
CString g_strPayerPhone;
CString g_strPayerFax;
CString g_strPayerSpare1;
CString g_strPayerSpare2;
CString g_strPayerSpare3;
CString g_strPayerSpare4;
CString g_strPayerEmail;
CString g_strPayerSpare5;
CString g_strPayerReserved;
CString g_strPayerRef;
// Also 27 slots; slots 21 to 26 start empty.
CString g_astrPayerReport[27];
// Both are sized 21, the count of PayerBlock's slots.
CString g_astrPayerC01[21];
CString g_astrPayerEdit[21];
CString g_strPayerKey;
CString g_strPayerEditKey;
int g_bPayerListEditing = 0;
int g_nPayerLookupResult = 0;
int g_bC01PayerHintShown = 0;
CString g_strPayerListExportPath;

// --- Payees and transactions
std::map<int, CCards> g_mapPayees;
int g_nLastPayeeId = 0;
// The id counters and the current, edit and list ids all start at 0.
int g_nLastTransId = 0;
int g_nCurrentPayeeId = 0;
int g_nCurrentTransId = 0;
int g_nEditPayeeId = 0;
int g_nTransListPayeeId = 0;
int g_nPayeesIncluded = 0;
int g_nPayeesListed = 0;
int g_bPayeesChanged = 0;
int g_nAddPayeesChoice = 0;
CString g_strCardIdentifier;
int g_bAllPayeesTicked = 0;
int g_bAllTransTicked = 0;
// The braces set all 27 marks to zero.
int g_anPayeeFieldMark[27] = {};
// Both lists start sorted on column 1, ascending.
int g_nSortColumn = 1;
int g_bSortAscending = 1;
int g_nSortColumnOther = 1;
int g_bSortAscendingOther = 1;
CString g_strLookupAbn;
CString g_strLookupName;
CString g_strLookupMatches;

// --- Loading state and MYOB staging maps
int g_bMyobFileRejected = 0;
int g_bLoadAborted = 0;
int g_bLoadCancelled = 0;
int g_nUnlinkedTrans = 0;
int g_bMyobSpendMoneyFlag = 0;
int g_bImportFromAddPayees = 0;
// The MYOB staging maps, all keyed by int and empty at start, hold their records by value.
std::map<int, alpha> g_mapAlpha;
std::map<int, Addr> g_mapAddr;
std::map<int, Memo> g_mapMemo;
std::map<int, CTest1> g_mapInvoices;
std::map<int, Ctran> g_mapMyobTrans;
std::map<int, std::pair<int, int>> g_mapTransLinks;

// --- Report file and summary
CString g_strC01Summary;
int g_bC01Written = 0;

// --- Payee advices
CString g_strAdviceDate;
CString g_strAdviceSingle;
CString g_strAdviceSingleDone;
CString g_strAdvicePath;
CString g_strAdviceTemplate;
CString g_astrAdviceNamePart[6];
int g_bAdvicesCancelled = 0;
int g_bAdviceFailed = 0;
int g_bFolderDialogCancelled = 0;
CString g_strChosenFolder;
CString g_strFolderPurpose;

// --- Payer list (kept by the reset)
std::map<CString, CPayers> g_mapPayers;

// --- Preferences and folders (never reset, never saved with a report)
CString g_strDefaultFolder;
CString g_strPathSavedFiles;
CString g_strPathPdfAdvices;
CString g_strPathC01Files;
CString g_strPathPayerList;
// Preferences are held as texts: tooltips start at "1", and exit confirmation and update checks
// start at "2".
CString g_strPrefToolTips = "1";
CString g_strPrefConfirmExit = "2";
CString g_strPrefCheckUpdates = "2";
CString g_strPrefSet;
CString g_strPrefSet1;

// --- Version and web access
CString g_strProductVersion;
int g_nRunVersion = 0;
CString g_strRunVersion;
CString g_strVersionLabel;
CString g_strLatestVersion;
int g_nLatestVersion = 0;
int g_bUpdateCheckFailed = 0;
CString g_strUrlVersionCheck = "http://www.borsley.com.au/quillon/versioncheck/release5version.html";
int g_nConnectTimeout = 20;
int g_nTransferTimeout = 30;
int g_bProxyEnabled = 0;
int g_nProxyPort = 0;
CString g_strProxyType;
CString g_strProxyHost;
CString g_strProxyUser;
CString g_strProxyPassword;

// Returns the addresses of the 19 sender globals so a loop can read or assign them by index, from
// 0 the name and 1 the ABN through 18 the gateway id. The pointers stay valid for the whole run
// because the objects are static. The array is rebuilt on each call.
std::array<CString*, 19> SenderFields()
{
    return {&g_strSenderName,           &g_strSenderAbn,           &g_strSenderStreetLine1,
            &g_strSenderStreetLine2,    &g_strSenderStreetSuburb,  &g_strSenderStreetState,
            &g_strSenderStreetPostcode, &g_strSenderStreetCountry, &g_strSenderPostalLine1,
            &g_strSenderPostalLine2,    &g_strSenderPostalSuburb,  &g_strSenderPostalState,
            &g_strSenderPostalPostcode, &g_strSenderPostalCountry, &g_strSenderContact,
            &g_strSenderPhone,          &g_strSenderFax,           &g_strSenderEmail,
            &g_strSenderGatewayId};
}

// Gives the same by-index access to the payer block: 0 name, 1 ABN, 3 branch, 17 e-mail, 19 the
// reserved slot and 20 the reference. This order differs from CPayers, where the reference comes
// first and the trading name precedes the ABN, so copying between the block and a CPayers must
// pair fields by name, not by position.
std::array<CString*, 21> PayerBlock()
{
    return {&g_strPayerName,    &g_strPayerAbn,    &g_strPayerTradingName, &g_strPayerBranch,   &g_strPayerLine1,
            &g_strPayerLine2,   &g_strPayerSuburb, &g_strPayerState,       &g_strPayerPostcode, &g_strPayerCountry,
            &g_strPayerContact, &g_strPayerPhone,  &g_strPayerFax,         &g_strPayerSpare1,   &g_strPayerSpare2,
            &g_strPayerSpare3,  &g_strPayerSpare4, &g_strPayerEmail,       &g_strPayerSpare5,   &g_strPayerReserved,
            &g_strPayerRef};
}
