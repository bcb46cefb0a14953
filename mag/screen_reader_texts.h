// Names and descriptions that screen readers say for the main window's controls.
#pragma once

#include <QWidget>

#include "mag/form1_ui.h"

namespace vistrel {

void DescribeForScreenReaders(QWidget* form, const Form1Ui& ui);

}  // namespace vistrel
