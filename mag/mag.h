// The magnifier window and its logic.
#pragma once

#include "logic/magnifier_state.h"
#include "logic/pass_geometry.h"
#include "logic/readout.h"
#include "logic/stretch.h"
#include "mag/magnifier_window.h"
