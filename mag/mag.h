// The magnifier window and its logic.
#pragma once

#include "mag/form1.h"
#include "mag/logic/magnifier_state.h"
#include "mag/logic/pass_geometry.h"
#include "mag/logic/readout.h"
#include "mag/logic/stretch.h"
