/*
 * Delegates to Qt, which returns a converted copy and leaves the argument unchanged.
 */
#include "openglcl/textures/glimageformat.h"

#include <QGLWidget>

QImage ConvertImageToGLFormat(const QImage &image)
{
    return QGLWidget::convertToGLFormat(image);
}
