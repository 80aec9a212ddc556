// "Quillon - Not Imported": the lines of a tab-delimited file (or the entries
// of a Payer List file) that an import did not take, each with its place in the
// file, the column (or field) and what is wrong with it
// (model/lists/ImportProblems).  The table can be copied to the clipboard or
// saved as a text file; Close (also Escape) ends the screen.
#pragma once

#include "model/lists/ImportProblems.h"
#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CImportProblems : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 234 };
    enum : int {
        kTitle = 1197,
        kNote = 1198,
        kList = 1010,
        kCopy = 1002,
        kSave = 1003,
        kClose = IDCANCEL,
    };
    explicit CImportProblems(ImportProblemList problems = {}, QWidget* parent = nullptr);
    // The ids this screen names (it has no Help button).
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }

protected:
    bool OnInitDialog() override;

private:
    static std::vector<ListColumn> Columns(const ImportProblemList& problems);

    ImportProblemList m_problems;
    CListPattern m_list;
};

// Shows the screen for `problems` when it holds any row.
void ShowImportProblems(const ImportProblemList& problems);
