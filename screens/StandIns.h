// The screens that the main view and the start-up flows open, in their stand-in
// form until their full versions are built; each has its own header.
#pragma once

#include "screens/AdviceName.h"
#include "screens/Choose.h"
#include "screens/PayeesInc.h"
#include "screens/Payer3.h"
#include "screens/Supplier.h"
