// SPDX-License-Identifier: MIT
// Judging what the desktop program wrote and showed, and driving its
// frame dialog from tests.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <string>

#include "support/image_planes.h"

class CDibView;

namespace testsupport {

// ffmpeg's planes of a written file; an arithmetic-coded file (which ffmpeg
// cannot read) is first copied losslessly into Huffman coding.
ImagePlanes judgeWritten(const std::string& path);

// Sets the view's frame through the Define Frame dialog, as a user types it.
void defineFrameThroughDialog(CDibView* view, int width, int height, int x, int y);

// A left-button drag in the view between two viewport positions, moving
// through their middle, as a user's hand does.
void dragInView(CDibView* view, QPoint from, QPoint to);

// The view's viewport as painted now.
QImage paintedView(CDibView* view);

// Gives the view's window (shown normal) a viewport of `room` logical
// pixels, scrolls it to `scroll` and paints it.
void showViewScrolled(CDibView* view, QSize room, QPoint scroll);

// The frame the view handed to its document, "WxH+X+Y".
std::string documentFrame(const CDibView* view);

} // namespace testsupport
