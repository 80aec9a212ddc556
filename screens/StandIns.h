// The screens that the main view and the start-up flows open.
#pragma once

#include "screens/AdviceName.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Choose.h"
#include "screens/PayeesInc.h"
