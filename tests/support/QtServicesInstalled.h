// The program's own Qt services (message boxes, file dialogs, the browser
// opener) in place of the recording doubles, for as long as the object lives.
#pragma once

#include "platform/Services.h"
#include "ui/QtServices.h"

namespace testsupport {

class QtServicesInstalled {
public:
    QtServicesInstalled() : m_previous(GetServices()) { InstallQtServices(); }
    ~QtServicesInstalled() { InstallServices(m_previous); }
    QtServicesInstalled(const QtServicesInstalled&) = delete;
    QtServicesInstalled& operator=(const QtServicesInstalled&) = delete;

private:
    Services m_previous;
};

}   // namespace testsupport
