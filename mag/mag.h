// The magnifier window and its logic.
#pragma once

#include "form1.h"
#include "magnifier_state.h"
#include "pass_geometry.h"
#include "readout.h"
#include "stretch.h"
