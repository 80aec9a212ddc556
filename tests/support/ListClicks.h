// Ticking a row's box in a list as the user's click does: through the list's
// model, so the list's tick handler runs just as it does for a click.
#pragma once

#include "ui/SortListCtrl.h"

#include <QAbstractItemModel>

namespace testsupport {

inline void TickAsUser(CSortListCtrl& list, int row, bool ticked = true)
{
    QAbstractItemModel* model = list.model();
    model->setData(model->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

}   // namespace testsupport
