#pragma once

#include "spatial/geo/pointcloud/pointcloud.h"

#include <QString>

// A new point cloud owned by the caller, or null after one level-0 message
// naming the file and the reason. The file's coordinate system becomes the
// cloud's projection; without one the projection is generic.
PointCloud *ReadPointCloud(QString path);
