#include "screens/Add_Payer.h"

#include "model/PayerListOps.h"
#include "model/ReportState.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"

Add_Payer::Add_Payer(QWidget* parent) : CPayerForm(IDD, parent)
{
    OnClicked(kLoadC01, [this] { OnLoadC01(); });
}

bool Add_Payer::OnInitDialog()
{
    RunGuarded(
        [this] {
            CPayerForm::OnInitDialog();
            ShowItem(kLoadC01, g_strC01Loaded == "Yes");
            SelectComboText(kBranch, "001");
        },
        "An unknown error has occurred - Ref #1009.", "An unknown error has occurred - Ref #1010.");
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
    PayerListChange change = PayerListChange::Duplicate;
    const bool done = RunGuarded([&] { change = AddPayerToList(r.cleaned); },
                                 "An unknown error has occurred - Ref #1007.",
                                 "An unknown error has occurred - Ref #1008.");
    if (!done)
        return;   // what was typed stays on the screen
    if (change == PayerListChange::Duplicate) {
        AfxMessageBox(kDuplicatePayerMessage, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

void Add_Payer::OnLoadC01()
{
    PayerSlots values = ReadFields();
    for (int slot = 0; slot <= 12; ++slot)
        values[slot] = g_astrPayerC01[slot];
    ShowFields(values);   // the e-mail and the reference keep what they hold
}
