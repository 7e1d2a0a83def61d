#pragma once

// The model's two particle buffers as its set-up makes them, filled by a
// test: positions (attribute 0, metres from the elevation map's top-left
// corner, y south) over (index, speed) (attribute 1); every slot past the
// given particles sits at (i, i) like a fresh slot, and the draw count is
// the number of particles given.

#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"

#include <vector>

namespace krztest {

struct Particle
{
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
};

class ParticleBuffers
{
public:
    ParticleBuffers(OpenGLCLManager *m, const std::vector<Particle> &particles, int capacity)
    {
        ui.InitData(2 * capacity);
        pos.InitData(2 * capacity);
        for (int i = 0; i < capacity; i++) {
            const bool given = i < int(particles.size());
            pos.m_Data[2 * i] = given ? particles[i].x : float(i);
            pos.m_Data[2 * i + 1] = given ? particles[i].y : float(i);
            ui.m_Data[2 * i] = float(i);
            ui.m_Data[2 * i + 1] = given ? particles[i].speed : 0.0f;
        }
        ui.CreateBufferObject(m->context, m->q, ui.m_Length, 2, GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE, false);
        pos.CreateBufferObjectWithSecondVertexAttribute(m->context, m->q, pos.m_Length, &ui, 2, 2, GL_FLOAT,
                                                        GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE);
        pos.SetNumberOfDrawItems(int(particles.size()));
    }
    ~ParticleBuffers()
    {
        // The position buffer first: it releases the second's GL buffer too.
        pos.DestroyBufferObject();
        ui.DestroyBufferObject();
    }
    ParticleBuffers(const ParticleBuffers &) = delete;
    ParticleBuffers &operator=(const ParticleBuffers &) = delete;

    OpenGLCLDataBuffer<float> ui;
    OpenGLCLDataBuffer<float> pos;
};

} // namespace krztest
