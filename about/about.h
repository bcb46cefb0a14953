// The About dialog.
#pragma once

#include "about/about_form.h"
#include "about/help_text.h"
#include "about/url_label.h"
