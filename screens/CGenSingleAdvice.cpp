#include "screens/CGenSingleAdvice.h"

#include "advice/AdviceRun.h"
#include "model/ReportState.h"
#include "platform/SaveWithDialog.h"
#include "ui/DatePicker.h"


CGenSingleAdvice::CGenSingleAdvice(QWidget* parent) : CDialog(IDD, parent)
{
}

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

    const FileDialogRequest request = SaveDialogRequest(
        "PDF Advice", "*.pdf", "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||", g_strPathPdfAdvices);
    CString path;
    if (GetServices().files->Run(request, path)) {
        g_strAdvicePath = AdvicePdfPath(path);
        g_strAdviceSingleDone = "Yes";
    } else {
        g_strAdviceSingleDone = "No";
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
