#include "screens/PayeesInc.h"

#include "model/ReportState.h"

bool CPayeesInc::OnInitDialog()
{
    g_bIncludedListViewed = 1;
    return true;
}
