/*
 * Runs the Payer List screen. Opening it loads the payer list, makes a tick on one row clear the
 * others, fills the list and may show a one-time hint about a loaded C01 file. Add, Edit, Remove
 * and Import first need PayerListMayBeChanged and PayerListFolderWritable to pass, then change the
 * list and refill it. Edit, Remove and Select take their key from the single ticked row. Refill
 * and the edit screens share state through globals: g_bPayerListEditing and g_strPayerEditKey (or
 * g_strPayerKey) choose the row that comes back ticked, and g_nPayerListTickedRow keeps that row
 * for scrolling.
 */
#include "screens/Payer_List.h"

#include "model/files/PayerList.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/Add_Payer.h"
#include "screens/Edit_Payer.h"
#include "screens/ImportProblems.h"

// This stays 0 when the refill ticks row 0. It also keeps its old value when no row matches or the
// list has one row; in the 0 case the scroll at the end of Refill is skipped.
int g_nPayerListTickedRow = 0;

namespace {
const char* const kOnlyOne = "Please select one Payer only.";
const char* const kC01Hint =
    "If the Payer in the TPAR.C01 File from which the Payee data was loaded is not currently in the Payer List, "
    "click Add, then 'Load from original TPAR.C01'.";
}   // namespace

const std::vector<ListColumn>& Payer_List::PayerColumns()
{
    static const std::vector<ListColumn> columns = {
        {"Key", LVCFMT_LEFT, 130},          {"Ref", LVCFMT_LEFT, 80},  {"Legal Name", LVCFMT_LEFT, 230},
        {"Trading Name", LVCFMT_LEFT, 230}, {"ABN", LVCFMT_LEFT, 100},
    };
    return columns;
}

const ScreenIds& Payer_List::Ids()
{
    static const ScreenIds ids{"Payer_List",
                               IDD,
                               {kTitle, kList, kAdd, kRemove, kEdit, kExport, kImport, kHelp, kClose, kSelect},
                               kHelp,
                               HelpPage::PayerList};
    return ids;
}

Payer_List::Payer_List(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, PayerColumns())
{
    OnClicked(kEdit, [this] { OnEdit(); });
    OnClicked(kRemove, [this] { OnRemove(); });
    OnClicked(kExport, [this] { OnExport(); });
    OnClicked(kImport, [this] { OnImport(); });
    OnClicked(kSelect, [this] { OnSelect(); });
}

bool Payer_List::OnInitDialog()
{
    LoadPayerList();   // a missing file keeps the list in memory
    m_list.Setup();
    // Ticks set by Refill itself, and unticks, leave the other rows alone. For example, ticking
    // row 3 while row 1 is ticked unticks row 1.
    List().OnCheckChanged([this](int row, bool checked) {
        if (m_bRefilling || !checked)
            return;
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (r != row && List().GetCheck(r))
                List().SetCheck(r, false);
    });
    Refill();
    // The hint shows only when a C01 file was loaded, and once per run because the flag is set
    // right after it.
    if (g_strC01Loaded == "Yes" && g_bC01PayerHintShown == 0) {
        AfxMessageBox(kC01Hint, MB_OK);
        g_bC01PayerHintShown = 1;
    }
    return true;
}

void Payer_List::Refill()
{
    m_bRefilling = true;
    m_list.Fill(PayerListRows());
    // The list is sorted by Legal Name before the ticks are set, so the row index stored below
    // matches the row as shown.
    List().SortColumn(2, true);
    const int rows = List().GetItemCount();
    if (rows > 1) {
        // After Add or Edit (flag 1) the list looks for the edited key, and otherwise for the
        // report's payer. Every row whose Key cell matches is ticked, and the last match is
        // stored. When nothing matches, no row is ticked.
        const CString wanted = g_bPayerListEditing == 1 ? g_strPayerEditKey : g_strPayerKey;
        for (int r = 0; r < rows; ++r)
            if (List().GetItemText(r, 0) == wanted) {
                List().SetCheck(r, true);
                g_nPayerListTickedRow = r;
            }
    } else if (rows == 1) {
        List().SetCheck(0, true);
    }
    EnableItem(kList, true);
    // The flag and key are cleared here, so the next refill falls back to the report's payer
    // unless an edit sets them again.
    g_bPayerListEditing = 0;
    g_strPayerEditKey.Empty();
    m_bRefilling = false;
    // The screen scrolls only to a stored row that is nonzero and still in range. For example, a
    // stored 7 with 5 rows does not scroll.
    if (g_nPayerListTickedRow != 0 && g_nPayerListTickedRow < rows)
        List().ScrollToRow(g_nPayerListTickedRow);
}

bool Payer_List::TickedKey(const CString& noneMessage, const CString& emptyMessage, CString& key)
{
    // OneTickedRow gets the messages for no tick, for more than one tick and for an empty list. A
    // negative row returns false and leaves `key` untouched.
    const int row = m_list.OneTickedRow(noneMessage, kOnlyOne, emptyMessage);
    if (row < 0)
        return false;
    key = List().GetItemText(row, 0);
    return true;
}

void Payer_List::OnOK()
{
    if (!PayerListMayBeChanged() || !PayerListFolderWritable())
        return;
    // With the flag set, Refill ticks the row keyed by g_strPayerEditKey, not the report's payer.
    g_bPayerListEditing = 1;
    Add_Payer dlg;
    dlg.DoModal();
    Refill();
}

void Payer_List::OnEdit()
{
    if (!PayerListMayBeChanged() || !PayerListFolderWritable())
        return;
    CString key;
    if (!TickedKey("Please place a tick next to the \nPayer you want to edit.", "There are no Payers to Edit.", key))
        return;
    // The key is set before the screen opens so the refill after it can tick the edited row.
    g_strPayerEditKey = key;
    g_bPayerListEditing = 1;
    Edit_Payer dlg;
    dlg.DoModal();
    if (g_strPayerEditKey.IsEmpty())   // cancelled: the edited row stays ticked
        g_strPayerEditKey = key;
    Refill();
}

void Payer_List::OnRemove()
{
    if (!PayerListMayBeChanged() || !PayerListFolderWritable())
        return;
    CString key;
    if (!TickedKey("Please place a tick next to the \nPayer you want to Remove.", "There are no Payers to Remove.",
                   key))
        return;
    // Removal needs FindPayer to succeed and a Yes answer. No or Cancel leave the list unchanged.
    if (!FindPayer(key))
        return;
    if (AfxMessageBox(RemovePayerQuestion(key), MB_YESNOCANCEL) != IDYES)
        return;
    RemovePayerFromList(key);
    Refill();
}

void Payer_List::OnExport()
{
    // An empty list is refused here, before ExportPayerList runs.
    if (List().GetItemCount() == 0) {
        AfxMessageBox("There are no Payers to export.", MB_OK);
        return;
    }
    ExportPayerList();
}

void Payer_List::OnImport()
{
    if (!PayerListMayBeChanged() || !PayerListFolderWritable())
        return;
    const ImportProblemList notImported = ImportPayerList();
    // The list is refilled before the problems are shown, so the imported payers are already
    // listed behind that message.
    Refill();
    ShowImportProblems(notImported);
}

void Payer_List::OnSelect()
{
    const CString none = "Please place a tick next to the \nPayer you want to use for this Report.";
    CString key;
    if (!TickedKey(none, none, key))
        return;
    // The screen closes, and the main view is refreshed, only when SelectPayerForReport succeeds.
    if (!SelectPayerForReport(key))
        return;
    EndDialog(0);
    RefreshMainViewIfAny();
}
