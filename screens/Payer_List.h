// "Quillon - Payer List": the payers kept across reports (the payer list file)
// and the choice of the report's payer.  Add, Edit, Remove and Import change the
// list and its file; Select for Report makes the ticked payer the report's.
// A tick is the selection; ticking a row clears the others.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class Payer_List : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 209 };
    enum : int {
        kTitle = 1155,
        kList = 1010,
        kAdd = 1,
        kRemove = 1005,
        kEdit = 1019,
        kExport = 1020,
        kImport = 1021,
        kHelp = 1002,
        kClose = 2,
        kSelect = 1046,
    };
    explicit Payer_List(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    CListPattern& Pattern() { return m_list; }
    // Empties the list and fills it from the payer list (the rows of the payer
    // added or edited last, or of the report's payer, ticked).
    void Refill();

    // The list's columns.
    static const std::vector<ListColumn>& PayerColumns();

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Add

private:
    void OnEdit();
    void OnRemove();
    void OnExport();
    void OnImport();
    void OnSelect();
    bool TickedKey(const CString& noneMessage, const CString& emptyMessage, CString& key);

    CListPattern m_list;
    bool m_bRefilling = false;
};

// The index of the row the last refill ticked (kept for the whole run).
extern int g_nPayerListTickedRow;
