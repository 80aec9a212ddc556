/*
 * Empties the report-wide state in a fixed order: the integer counters and flags, the strings, the
 * accepted sender and payer copies, then every record map. The C01 copies and the data source
 * survive ResetReport. They are cleared only through ForgetLoadedC01Copies, and through
 * ForgetDataSource, which also calls ForgetLoadedC01Copies.
 */
#include "model/operations/ResetReport.h"

#include "model/report/ReportState.h"

void ResetReport()
{
    // 1. report ints (g_nDataSource is left alone)
    g_nYearEnded = 0;
    g_nYearLowBound = 0;
    g_nYearHighBound = 0;
    g_nAddPayeesChoice = 0;
    g_nTransListPayeeId = 0;
    g_bAllTransTicked = 0;
    // Both lists' sort settings go back to column 1 ascending, not to zero like the other ints.
    g_nSortColumn = 1;
    g_bSortAscending = 1;
    g_nSortColumnOther = 1;
    g_bSortAscendingOther = 1;
    g_nCurrentPayeeId = 0;
    g_nCurrentTransId = 0;
    g_nEditPayeeId = 0;
    g_bAllPayeesTicked = 0;
    // With both last ids at zero, the next fresh payee or transaction id (last id + 1) is 1 again.
    g_nLastPayeeId = 0;
    g_nLastTransId = 0;
    g_bC01PayerHintShown = 0;
    g_bPayerListEditing = 0;
    for (int& mark : g_anPayeeFieldMark)
        mark = 0;
    g_bMyobFileRejected = 0;
    g_bLoadAborted = 0;
    g_bDuplicateAbnsAccepted = 0;
    g_bPayeesChanged = 0;
    g_bLoadCancelled = 0;
    g_nPayeesListed = 0;
    g_bFolderDialogCancelled = 0;
    g_nLatestVersion = 0;
    g_bMyobSpendMoneyFlag = 0;
    g_nUnlinkedTrans = 0;
    g_bIncludedListViewed = 0;
    g_bC01YearChange = 0;
    g_bImportFromAddPayees = 0;
    g_bUpdateCheckFailed = 0;
    g_nPayeesIncluded = 0;
    g_bAdvicesCancelled = 0;
    g_bAdviceFailed = 0;
    g_nPayerLookupResult = 0;

    // 2. report strings
    g_strSourceFile.Empty();
    g_strSourceFolder.Empty();
    g_strSourcePathName.Empty();
    g_strYearEnded.Empty();
    g_strCardIdentifier.Empty();
    g_strSourceFileName.Empty();
    // The title is the one string given a value here instead of being emptied.
    g_strFileTitle = "Untitled";
    g_strStepDuplicateAbn.Empty();
    g_strStepPayer.Empty();
    g_strStepPayeeFields.Empty();
    g_strStepManualCheck.Empty();
    g_strStepNoGst.Empty();
    g_strStepSender.Empty();
    g_strMyobLoaded.Empty();
    g_strAdviceDate.Empty();
    g_strYearPrevious.Empty();
    g_strAdviceSingleDone.Empty();
    g_strAdviceSingle.Empty();
    g_strPayeeCheckResult.Empty();
    g_strAdvicePath.Empty();
    g_strRunVersion.Empty();
    g_strPayerListExportPath.Empty();
    g_strC01Summary.Empty();
    g_strAdviceTemplate.Empty();
    g_strPayerEditKey.Empty();
    g_strPayerKey.Empty();
    for (CString* field : SenderFields())
        field->Empty();
    for (CString* slot : PayerBlock())
        slot->Empty();

    // 3.
    g_bWrongFormat = 0;

    // 4. the accepted sender and payer
    for (CString& s : g_astrSenderReport)
        s.Empty();
    for (CString& s : g_astrPayerReport)
        s.Empty();

    // 5. maps, with every record they own
    g_mapInvoices.clear();
    g_mapMyobTrans.clear();
    g_mapAlpha.clear();
    g_mapAddr.clear();
    g_mapPayees.clear();
    g_mapMemo.clear();
    g_mapTransLinks.clear();
}

void ForgetLoadedC01Copies()
{
    g_strC01Loaded.Empty();
    g_strC01Year.Empty();
    for (CString& s : g_astrSenderC01)
        s.Empty();
    for (CString& s : g_astrPayerC01)
        s.Empty();
}

void ForgetDataSource()
{
    g_nDataSource = 0;
    g_bDataFromFile = 0;
    // The C01 copies go with the data source, so a caller forgetting the source needs no second
    // call.
    ForgetLoadedC01Copies();
}
