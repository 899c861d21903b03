// SPDX-License-Identifier: MIT
// Icons drawn from the program's own SVG resources (never through an image
// format plugin).
#pragma once

#include <QIcon>

// A toolbar icon from resources/icons/NAME.svg, at the sizes the toolbar uses.
QIcon commandIcon(const char* name);
// The program's icon.
QIcon applicationIcon();
// The icon of a document window.
QIcon documentIcon();
