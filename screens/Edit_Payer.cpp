/*
 * Edits one entry of the payer list through the shared CPayerForm: OnInitDialog loads the entry
 * named by g_strPayerEditKey, and OnOK checks the fields and then has EditPayerInList apply them.
 * g_astrPayerEdit mirrors the values, first as loaded and then as cleaned by the checks.
 */
#include "screens/Edit_Payer.h"

#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

const ScreenIds& Edit_Payer::Ids()
{
    static const ScreenIds ids{"Edit_Payer", IDD, FormControls(), kHelp, HelpPage::EditPayer};
    return ids;
}

Edit_Payer::Edit_Payer(QWidget* parent) : CPayerForm(Ids(), parent) {}

bool Edit_Payer::OnInitDialog()
{
    RunShowingExceptions(
        [this] {
            // The base form is set up before the entry's values are shown.
            CPayerForm::OnInitDialog();
            m_strKey = g_strPayerEditKey;
            PayerSlots values;
            // When no entry has the key, default-constructed slots are shown and mirrored.
            if (const CPayers* entry = FindPayer(m_strKey))
                values = SlotsFromPayer(*entry);
            for (int i = 0; i < kPayerSlots; ++i)
                g_astrPayerEdit[i] = values[i];
            ShowFields(values);
        },
        kInitTexts);
    return true;
}

void Edit_Payer::OnOK()
{
    const PayerCheckResult r = CheckFields();
    // The cleaned values are mirrored even when the check fails.
    for (int i = 0; i < kPayerSlots; ++i)
        g_astrPayerEdit[i] = r.cleaned[i];
    ShowMarks(r.marks);
    if (!r.Passed()) {
        ShowCheckMessage();
        return;
    }
    // an exception here shows its Ref text and leaves what was typed on the screen
    const PayerListChange change = EditPayerInList(m_strKey, r.cleaned);
    // Neither outcome closes the screen.
    if (change == PayerListChange::NotOpened || change == PayerListChange::NotSaved)
        return;   // (said so) what was typed stays on the screen
    if (change == PayerListChange::Duplicate) {
        // A duplicate is marked on the identity fields together with ABN and branch, the two parts
        // that make up the key.
        ShowMarks(r.IdentityMarks() | [] {
            std::bitset<kPayerSlots> b;
            b.set(kPayerAbn);
            b.set(kPayerBranch);
            return b;
        }());
        AfxMessageBox(kDuplicatePayerMessage, MB_OK);
        return;
    }
    EndDialog(IDOK);
}
