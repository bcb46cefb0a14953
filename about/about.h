// The About dialog.
#pragma once

#include "about/about_dialog.h"
#include "about/help_text.h"
#include "about/link_label.h"
