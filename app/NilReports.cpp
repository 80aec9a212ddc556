#include "app/NilReports.h"

#include "model/HelpPages.h"

CNilReports::CNilReports(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kAtoWebsite, [] { OpenAtoNilReportPage(); });
}
