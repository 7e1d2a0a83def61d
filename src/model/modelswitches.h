#pragma once

// The process switches of a run that decide which kernels get arguments and which textures
// the run creates. Fixed for a whole run.
struct KRZModelSwitches
{
    bool infiltration = false;
    bool hydrology = false;
    bool groundwater = false;
    bool erosion = false;
    bool entrainment = false;
    bool slopestability = false;
    bool slopefailure = false;
    bool initialsolids = false;
    bool particlesolids = false;
    bool seismic = false;
    bool initialwater = false;
    bool memorysave = false;

    // The sediment kernels' condition; the erosion textures share it.
    bool Sediment() const
    {
        return (hydrology && erosion) || (((hydrology && slopefailure) || initialsolids) && entrainment);
    }
    // The solid-flow kernels and the solids textures.
    bool Solids() const { return slopefailure || initialsolids; }
};
