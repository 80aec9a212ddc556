/*
 * Shows the nil-report screen, whose ATO website button opens the ATO's nil-report page.
 */
#include "app/NilReports.h"

#include "model/program/HelpPages.h"

const ScreenIds& CNilReports::Ids()
{
    static const ScreenIds ids{"CNilReports", IDD, {kTitle, kAtoWebsite, IDOK}, 0};
    return ids;
}

CNilReports::CNilReports(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kAtoWebsite, [] { OpenAtoNilReportPage(); });
}
