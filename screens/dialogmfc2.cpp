/*
 * Each option button of this add-payees screen writes its choice into the shared global
 * g_nAddPayeesChoice, and opening the screen resets it to all-not-included. OnOK reads that
 * global, ends this dialog with IDOK and opens the next screen modally. Choosing by identifier
 * needs a non-empty identifier, which is kept in g_strCardIdentifier. Choosing the tab-delimited
 * import sets g_bImportFromAddPayees first.
 */
#include "screens/dialogmfc2.h"

#include "model/lists/PayeesNotIncluded.h"
#include "model/report/ReportState.h"
#include "screens/ImportCSV.h"
#include "screens/Payee.h"
#include "screens/Unselected1.h"

const ScreenIds& dialogmfc2::Ids()
{
    // Built once, on the first call, and shared by every instance of the screen.
    static const ScreenIds ids{
        "dialogmfc2",
        IDD,
        {kTitle, kNewPayee, kTabImport, kAllNotIncluded, kSuppliers, kByIdentifier, kIdentifier, kHelp, IDOK, IDCANCEL},
        kHelp,
        HelpPage::AddPayees};
    return ids;
}

dialogmfc2::dialogmfc2(QWidget* parent) : CDialog(Ids(), parent)
{
    // The last option clicked is the one OnOK acts on.
    OnClicked(kAllNotIncluded, [] { g_nAddPayeesChoice = kAddAllNotIncluded; });
    OnClicked(kSuppliers, [] { g_nAddPayeesChoice = kAddSuppliers; });
    OnClicked(kByIdentifier, [] { g_nAddPayeesChoice = kAddByIdentifier; });
    OnClicked(kNewPayee, [] { g_nAddPayeesChoice = kAddNewPayee; });
    OnClicked(kTabImport, [] { g_nAddPayeesChoice = kAddFromTabFile; });
}

bool dialogmfc2::OnInitDialog()
{
    // The choice resets at each opening, so one made in an earlier showing does not carry over.
    g_nAddPayeesChoice = kAddAllNotIncluded;
    return true;
}

void dialogmfc2::OnOK()
{
    switch (g_nAddPayeesChoice) {
    case kAddAllNotIncluded:
    // Both of these choices open the same screen.
    case kAddSuppliers: {
        EndDialog(IDOK);
        CUnselected1 dlg;
        dlg.DoModal();
        break;
    }
    case kAddByIdentifier: {
        const CString identifier = GetDlgItemText(kIdentifier);
        // With no identifier the dialog stays open, since EndDialog is not reached, so the user
        // can type one and press OK again.
        if (identifier.IsEmpty()) {
            AfxMessageBox(kEnterIdentifier);
            return;
        }
        g_strCardIdentifier = identifier;
        EndDialog(IDOK);
        CUnselected1 dlg;
        dlg.DoModal();
        break;
    }
    case kAddNewPayee:
        EndDialog(IDOK);
        OpenPayeeScreen(0);
        break;
    case kAddFromTabFile: {
        g_bImportFromAddPayees = 1;
        EndDialog(IDOK);
        CImportCSV dlg;
        dlg.DoModal();
        break;
    }
    // Any other value only closes the screen.
    default:
        EndDialog(IDOK);
        break;
    }
}
