// SPDX-License-Identifier: MIT
// Icons rendered from SVG resources with the SVG renderer.
#include "app/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64}; // sizes rendered into each icon

QIcon renderIcon(const QString& resource) {
  QSvgRenderer renderer(resource);
  QIcon icon;
  for (int size : kIconSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

} // namespace

QIcon commandIcon(const char* name) { return renderIcon(QString(":/icons/%1.svg").arg(name)); }

QIcon applicationIcon() { return renderIcon(":/quiltkit.svg"); }

QIcon documentIcon() { return renderIcon(":/icons/document.svg"); }
