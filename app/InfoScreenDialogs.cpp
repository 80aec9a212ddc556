/*
 * Both screens hand their opening setup to the functions in InfoScreens.
 */
#include "app/InfoScreenDialogs.h"

#include "app/InfoScreens.h"

bool Summary::OnInitDialog()
{
    InitSummaryScreen(*this);
    return true;
}

bool CNilReports::OnInitDialog()
{
    InitNilReportsScreen(*this);
    return true;
}
