// The About dialog.
#pragma once

#include "about_form.h"
#include "help_text.h"
#include "url_label.h"
