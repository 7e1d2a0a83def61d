#pragma once

#include <QString>

class OpenGLCLTexture;
class cTMap;

// One texture a run needs: the model member that receives it and what it is made from.
// Every texture of a run is a single-channel float texture of the DEM's columns by rows.
struct ModelTexture
{
    // The KRZModel member the created texture is stored in.
    OpenGLCLTexture **member = nullptr;
    QString name;
    // The map whose cells become the texels; null for a texture filled with `fill`.
    cTMap *map = nullptr;
    QString mapName;
    float fill = 0.0f;
    bool frameBuffer = false;
    int width = 0;
    int height = 0;
};
