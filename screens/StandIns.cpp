/*
 * Opening the included-payees screen records that the list has been viewed.
 */
#include "screens/StandIns.h"

#include "model/ReportState.h"

bool CPayeesInc::OnInitDialog()
{
    g_bIncludedListViewed = 1;
    return true;
}
