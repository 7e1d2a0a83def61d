#pragma once

#include <QImage>

// The image in GL's byte order (RGBA, rows bottom to top). Kept apart because Qt's
// OpenGL headers cannot share a translation unit with the GL loader.
QImage ConvertImageToGLFormat(const QImage &image);
