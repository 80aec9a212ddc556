// "Quillon - Values the File Will Cut": the values of the sender, the payer and
// the payees in the report that the report file will cut to its fields' widths
// (atofile/CutValues.h), shown by Generate before the file is written.  "Write
// File" (OK) writes the file as it is; "Go Back" (the default button), Escape
// and the close box write nothing, so that the user may shorten the values
// first.  The list can be copied as the program's other lists are.
#pragma once

#include "atofile/CutValues.h"
#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CCutValuesList : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 232 };
    enum : int {
        kTitle = 1155,
        kNote = 1156,
        kList = 1010,
        kCount = 1188,
        kCopy = 1106,
        kHelp = 1002,
        kWrite = IDOK,
        kGoBack = IDCANCEL,
    };
    explicit CCutValuesList(CutValues cuts = CutValues(), QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& CutColumns();

    // Shows the list of `cuts` and returns whether the user chose to write the
    // file as it is (the question Generate hands the writer).
    static bool AskWriteAnyway(const CutValues& cuts);

protected:
    bool OnInitDialog() override;

private:
    CutValues m_cuts;
    CListPattern m_list;
};
