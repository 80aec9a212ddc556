#include "screens/Add_Payer.h"

#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

const ScreenIds& Add_Payer::Ids()
{
    static const ScreenIds ids{"Add_Payer", IDD, FormControls({kLoadC01}), kHelp, HelpPage::AddPayer};
    return ids;
}

Add_Payer::Add_Payer(QWidget* parent) : CPayerForm(Ids(), parent)
{
    OnClicked(kLoadC01, [this] { OnLoadC01(); });
}

bool Add_Payer::OnInitDialog()
{
    RunShowingExceptions(
        [this] {
            CPayerForm::OnInitDialog();
            ShowItem(kLoadC01, g_strC01Loaded == "Yes");
            SelectComboText(kBranch, "001");
        },
        kInitTexts);
    return true;
}

void Add_Payer::OnOK()
{
    const PayerCheckResult r = CheckFields();
    if (g_mapPayers.count(r.Key())) {
        ShowMarks(r.IdentityMarks());
        AfxMessageBox(kDuplicatePayerMessage, MB_OK);
        return;
    }
    ShowMarks(r.marks);
    if (!r.Passed()) {
        ShowCheckMessage();
        return;
    }
    // an exception here shows its Ref text and leaves what was typed on the screen
    const PayerListChange change = AddPayerToList(r.cleaned);
    if (change == PayerListChange::Duplicate) {
        AfxMessageBox(kDuplicatePayerMessage, MB_OK);
        return;
    }
    if (change == PayerListChange::NotOpened || change == PayerListChange::NotSaved)
        return;   // (said so) what was typed stays on the screen
    EndDialog(IDOK);
}

void Add_Payer::OnLoadC01()
{
    PayerSlots values = ReadFields();
    for (int slot = 0; slot <= 12; ++slot)
        values[slot] = g_astrPayerC01[slot];
    ShowFields(values);   // the e-mail and the reference keep what they hold
}
