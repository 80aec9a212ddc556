#include "screens/CGenSingleAdvice.h"

#include "advice/AdviceRun.h"
#include "model/report/ReportState.h"
#include "platform/ShownPath.h"
#include "platform/save/SaveWithDialog.h"
#include "ui/DatePicker.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Whether something of that name is there already (a link, even a dangling one, counts).
bool PathTaken(const CString& path)
{
    struct stat st {};
    return lstat(path, &st) == 0 || errno != ENOENT;
}

CString FileNamePart(const CString& path)
{
    return path.Mid(path.ReverseFind('/') + 1);
}

}   // namespace

const ScreenIds& CGenSingleAdvice::Ids()
{
    static const ScreenIds ids{"CGenSingleAdvice", IDD, {kDate, kOk, kCancel}, 0};
    return ids;
}

CGenSingleAdvice::CGenSingleAdvice(QWidget* parent) : CDialog(Ids(), parent) {}

bool CGenSingleAdvice::OnInitDialog()
{
    Item<CDatePicker>(kDate)->SetDate(QDate::currentDate());
    return true;
}

void CGenSingleAdvice::OnOK()
{
    const auto date = Item<CDatePicker>(kDate)->DateForOK();
    if (!date)
        return;
    g_strAdviceDate = CString::Formatted("%02d/%02d/%04d", date->day(), date->month(), date->year());
    g_strAdviceSingleDone.Empty();

    FileDialogRequest request =
        SaveDialogRequest("PDF Advice", "*.pdf", "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||", g_strPathPdfAdvices);
    // ".pdf" may still be added to the chosen name: the question about replacing
    // a file is asked here, of the name that will be written
    request.overwritePrompt = false;
    g_strAdviceSingleDone = "No";
    CString chosen;
    while (GetServices().files->Run(request, chosen)) {
        const CString path = AdvicePdfPath(chosen);
        // the name written may differ from the one chosen (".pdf" added): the
        // dialog's refusal of a read-only file is made here, of that name
        if (RefuseReadOnlyFile(path))
            continue;
        if (!PathTaken(path)
            || AfxMessageBox(ShownPath(FileNamePart(path)) + " already exists.\nDo you want to replace it?",
                             MB_YESNO | MB_ICONWARNING)
                   == IDYES) {
            g_strAdvicePath = path;
            g_strAdviceSingleDone = "Yes";
            break;
        }
    }
    EndDialog(IDOK);
}

void CGenSingleAdvice::OnCancel()
{
    g_strAdviceSingleDone = "No";
    EndDialog(IDCANCEL);
}

void GenPdfAdviceForPayee(int payeeId)
{
    g_strAdviceSingle = "Yes";
    CGenSingleAdvice dlg;
    dlg.DoModal();
    if (g_strAdviceSingleDone == "Yes")
        CreatePayeePdfAdvice(payeeId);
}
