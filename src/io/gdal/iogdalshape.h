#pragma once

#include <QString>

class ShapeFile;

// Reads any OGR vector source, one shape layer per OGR layer. Never null: a
// source that cannot be opened gives an empty shape file (no layers, empty
// AS_FileName) after a level-0 message. A source read only in part is
// returned as far as it was read, with a level-0 message.
ShapeFile *LoadVector(const QString &path);

// Writes the shape file with the named OGR driver, one OGR layer per shape
// layer, all in the file's projection. A file at the path is replaced only
// when the new data set was written; a failure keeps it and is logged at
// level 0. True when the new file is in place. The shape file stays the
// caller's.
bool SaveVector(ShapeFile *shapes, const QString &path, const QString &format);
