// Names and descriptions that screen readers say for the main window's controls.
#pragma once

#include <QWidget>

#include "mag/magnifier_controls.h"

namespace vistrel {

void DescribeForScreenReaders(QWidget* form, const MagnifierControls& ui);

}  // namespace vistrel
